#pragma once

#include "core/state/AppState.hpp"
#include "platform/foundation/Clock.hpp"
#include "toolkit/MainStore.hpp"

#include <QWidget>

#include <functional>
#include <memory>

namespace tidemark {

class PopoverPanelContent;

// The popover's content over a store of its own, as the panel shows it: for previews,
// benchmarks and tests. The store runs the root reducer and no middleware; its clock is a
// manual one standing at `now`.
class PopoverPreviewPanel final : public QWidget {
public:
    PopoverPreviewPanel(AppState state, std::shared_ptr<ManualClock> clock);
    ~PopoverPreviewPanel() override;

    const AppStoreRef& store() const { return m_store; }
    const std::shared_ptr<ManualClock>& clock() const { return m_clock; }
    PopoverPanelContent* content() const { return m_content; }

    // Runs once the panel is on screen and laid out (previews open editors and menus then).
    void whenShown(std::function<void(PopoverPreviewPanel&)> setUp);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<ManualClock> m_clock;
    AppStoreRef m_store;
    PopoverPanelContent* m_content;
    std::function<void(PopoverPreviewPanel&)> m_setUp;
};

} // namespace tidemark

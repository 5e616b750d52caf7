#pragma once

#include "core/Store.hpp"
#include "menubar/PopoverView.hpp"
#include "platform/reactive/Cancellable.hpp"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace tidemark {

using PopoverBannersStore
    = Store<PopoverNotificationsView::State, PopoverNotificationsView::Action>;

// The banners at the top of the popover, one row per notification: the review prompt, whose
// click asks for the review page (the store removes the banner once the page has opened, and
// leaves it where it could not) and whose close button removes it. The background of the
// rows is the accent colour, stronger while the pointer is over the strip. Under them, in red,
// each with a close button that lets it go: that what was typed before the program last ended
// could not be brought back (and where its bytes are), and why a page asked for in the popover
// (Help, the review page) could not be opened.
class PopoverBannersView final : public QWidget {
public:
    explicit PopoverBannersView(
        std::shared_ptr<PopoverBannersStore> store, QWidget* parent = nullptr);

    bool isHighlighted() const { return m_isHighlighted; }
    // The banner's click, and its close button.
    void accept(PopoverNotification notification);
    void dismiss(PopoverNotification notification);
    void dismissFailure();
    void dismissKeptUnreadable();

    // The rows' widgets, top down.
    std::vector<QWidget*> rows() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void render(const PopoverNotificationsView::State& state);
    void setHighlighted(bool highlighted);

    std::shared_ptr<PopoverBannersStore> m_store;
    QVBoxLayout* m_layout;
    std::vector<QWidget*> m_rows;
    std::vector<PopoverNotification> m_shown;
    std::optional<std::string> m_shownFailure;
    std::optional<std::string> m_shownKeptUnreadable;
    bool m_isHighlighted = false;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

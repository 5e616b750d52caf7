#pragma once

#include <QObject>
#include <QWidget>

#include <functional>

namespace tidemark {

// Tells when the pointer enters a view (true) and leaves it (false), whether or not the
// application is active. The tracked area is the view's own bounds; the view's children are
// part of it. A child of the view.
class HoveringEventsView final : public QObject {
    Q_OBJECT
public:
    HoveringEventsView(QWidget* view, std::function<void(bool)> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> m_action;
};

} // namespace tidemark

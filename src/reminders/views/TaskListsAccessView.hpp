#pragma once

#include "core/Store.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "settings/AppleRemindersConnectingView.hpp"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tidemark {

using AppleRemindersSettingsStore
    = Store<AppleRemindersConnectingView::State, AppleRemindersConnectingView::Action>;

// Why the task lists cannot be used, where the user looks: in the sync pane under its switch
// (a line, and after a refusal the button that asks again) and in the popover in place of the
// list (centred, with a heading, scrolling where it needs more than the popover's height); where
// no list could be made in the folder, why, with the button that tries again. While the local
// store is in use the pane says only that switching on asks, or that access was refused (with the
// button that asks again); the popover says something only while the lists are chosen but
// unusable (refused, or no list in the folder).
class TaskListsAccessView final : public QWidget {
public:
    enum class Placement { pane, popover };

    TaskListsAccessView(std::shared_ptr<AppleRemindersSettingsStore> store, Placement placement,
        QWidget* parent = nullptr);
    ~TaskListsAccessView() override;

    // Whether it has something to say for the current state (it hides itself otherwise).
    bool isShowing() const { return m_showing; }
    // Called after it started or stopped showing.
    void setShowingHandler(std::function<void(bool)> handler)
    {
        m_showingHandler = std::move(handler);
    }

    QLabel* title() const { return m_title; }
    QLabel* message() const { return m_message; }
    QPushButton* askAgainButton() const { return m_askAgain; }
    // Where no list could be made: tries once more.
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    // In the popover, what holds the texts (null in the pane).
    QScrollArea* scrollArea() const { return m_scrollArea; }

private:
    void render(const AppleRemindersConnectingView::State& state);

    std::shared_ptr<AppleRemindersSettingsStore> m_store;
    Placement m_placement;
    QLabel* m_title;
    QLabel* m_message;
    QLabel* m_help;
    QPushButton* m_askAgain;
    QPushButton* m_tryAgain;
    QScrollArea* m_scrollArea = nullptr;
    bool m_showing = false;
    std::function<void(bool)> m_showingHandler;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

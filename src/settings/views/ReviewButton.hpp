#pragma once

#include "core/Store.hpp"
#include "platform/reactive/Cancellable.hpp"
#include "settings/ReviewButtonConnectingView.hpp"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace tidemark {

using ReviewButtonStore
    = Store<ReviewButtonConnectingView::State, ReviewButtonConnectingView::Action>;

// The button that asks for the page where the user can review the application: a yellow
// star and its title. A press sends the request; opening the page is the store's. Why the page
// could not be opened shows in `failure`, a label for its pane to place under it.
class ReviewButton final : public QPushButton {
public:
    ReviewButton(
        std::shared_ptr<ReviewButtonStore> store, const QString& title, QWidget* parent = nullptr);
    ~ReviewButton() override;

    QLabel* failure() const { return m_failure; }

private:
    void render(const ReviewButtonConnectingView::State& state);

    std::shared_ptr<ReviewButtonStore> m_store;
    QPointer<QLabel> m_failure;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

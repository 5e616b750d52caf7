#pragma once

#include "core/Store.hpp"
#include "settings/ReviewButtonConnectingView.hpp"

#include <QPushButton>

#include <memory>

namespace tidemark {

using ReviewButtonStore
    = Store<ReviewButtonConnectingView::State, ReviewButtonConnectingView::Action>;

// The button that asks for the page where the user can review the application: a yellow
// star and its title. A press sends the request; opening the page is the store's.
class ReviewButton final : public QPushButton {
public:
    ReviewButton(
        std::shared_ptr<ReviewButtonStore> store, const QString& title, QWidget* parent = nullptr);

private:
    std::shared_ptr<ReviewButtonStore> m_store;
};

} // namespace tidemark

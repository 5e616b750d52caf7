#pragma once

#include "toolkit/MainStore.hpp"

#include <QWidget>

namespace tidemark {

class WhatsNewView;

// The what's-new window's content. The window's closing reaches the main state through the
// windows store, which reports it only while the state still says the window is presented.
class WhatsNewContainerView final : public QWidget {
public:
    explicit WhatsNewContainerView(QWidget* parent = nullptr);
    WhatsNewView* view() const { return m_view; }

private:
    WhatsNewView* m_view;
};

QWidget* makeWhatsNewContainerView(const AppStoreRef& store);

} // namespace tidemark

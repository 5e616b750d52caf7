#pragma once

#include "platform/reactive/Cancellable.hpp"

#include <QWidget>

#include <memory>

class QPushButton;

namespace tidemark {

class AppleRemindersService;

// A design-time view of the previews: the text "ContentView" over a button that asks for
// access to the task lists as the program does, through a new service of its own (without
// undo manager); what the request gives is dropped.
class ContentView final : public QWidget {
public:
    explicit ContentView(QWidget* parent = nullptr);
    ~ContentView() override;

    QPushButton* requestButton() const { return m_request; }

private:
    void requestAccess();

    QPushButton* m_request;
    // The last request's service and subscription, kept until the answer or the next press.
    std::shared_ptr<AppleRemindersService> m_service;
    rx::Cancellable m_subscription;
};

} // namespace tidemark

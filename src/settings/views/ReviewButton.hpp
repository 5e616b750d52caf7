#pragma once

#include <QPushButton>

#include <functional>
#include <optional>
#include <string>

namespace tidemark {

// Opens the page where the user can review the application, through the environment's
// open-URL action; an address that is not valid opens nothing. Dispatches nothing.
class ReviewButton final : public QPushButton {
public:
    explicit ReviewButton(const QString& title, QWidget* parent = nullptr);

    // The review address; by default the application's.
    void setAddress(std::function<std::optional<std::string>()> address);
    void openReviewPage();

private:
    std::function<std::optional<std::string>()> m_address;
};

} // namespace tidemark

#pragma once

#include "core/Error.hpp"
#include "platform/reactive/Publisher.hpp"
#include "platform/reactive/Result.hpp"

#include <optional>
#include <string>

// The page where the user can review the application, as the usage-statistics middleware
// sees it: the address the program was built with, opened in the desktop's browser
// (`ReviewPageService`), a fake in tests.

namespace tidemark {

class ReviewPageServicable {
public:
    virtual ~ReviewPageServicable() = default;

    // The page's address; none when the program was built without one (or with one that is
    // not a web address), and then neither the banner nor the button is offered.
    virtual std::optional<std::string> address() const = 0;
    // Opens `address` in the desktop's browser; fails with a text that says why it could not.
    virtual rx::Result<rx::Unit, Error> open(const std::string& address) = 0;
};

} // namespace tidemark

#pragma once

#include "core/Error.hpp"
#include "platform/reactive/Publisher.hpp"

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
    // Opens `address` in the desktop's browser, and tells on the main queue what came of it as
    // it is learnt: none once it opened, a failure (what went wrong, and what the person can
    // do) whenever its opener ends with one, however late.
    virtual rx::Publisher<std::optional<Error>> open(const std::string& address) = 0;
};

} // namespace tidemark

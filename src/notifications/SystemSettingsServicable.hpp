#pragma once

#include "core/Error.hpp"
#include "notifications/SystemSettingsPage.hpp"
#include "platform/reactive/Publisher.hpp"

#include <optional>

// Opening the desktop's settings, as the notifications middleware sees it: the desktop's
// settings programs behind it in the program (`SystemSettings`), a fake in tests.

namespace tidemark {

// One thing learnt about opening a page: none once its program runs (or ended well), else
// why the page did not open: what went wrong as its description, for the log, and what the
// person can do as its message, from the string tables.
using SystemSettingsOutcome = std::optional<Error>;

class SystemSettingsServicable {
public:
    virtual ~SystemSettingsServicable() = default;

    // Starts the settings program that shows `page` and tells, on the main queue, how that
    // went as it learns it: a failure at once where no program could be started (saying
    // what to install), else "opened" once the program has run for a moment or ended well,
    // and a failure whenever it ends badly, which may be long after it started (a program
    // that shows an error dialog ends when the dialog is closed). Finishes when the program
    // has ended.
    virtual rx::Publisher<SystemSettingsOutcome> open(SystemSettingsPage page) = 0;
};

} // namespace tidemark

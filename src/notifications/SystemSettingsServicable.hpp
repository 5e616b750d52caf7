#pragma once

#include "core/Error.hpp"
#include "notifications/SystemSettingsPage.hpp"
#include "platform/reactive/Publisher.hpp"
#include "platform/reactive/Result.hpp"

// Opening the desktop's settings, as the notifications middleware sees it: the desktop's
// settings programs behind it in the program (`SystemSettings`), a fake in tests.

namespace tidemark {

class SystemSettingsServicable {
public:
    virtual ~SystemSettingsServicable() = default;

    // Starts the settings program that shows `page`; fails with a text that says what to
    // install.
    virtual rx::Result<rx::Unit, Error> open(SystemSettingsPage page) = 0;
};

} // namespace tidemark

/*
 * Loads the module that carries libical at run time and hands out its function table, kept in a
 * function-local static after the first successful load. icalModulePath picks the file: a
 * non-empty environment variable, else the module beside the running program, else the build-tree
 * path. wallComponents turns a libical time into zone-less Gregorian components.
 */
#include "platform/eventstore/IcalFunctions.hpp"

#include "platform/eventstore/IcalModule.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tidemark::ics {

const IcalFunctions& loadIcalFunctions(const std::string& path)
{
    const std::string what = "the task lists' iCalendar module " + path;
    // RTLD_LOCAL: libical's names stay out of the program's symbol lookups.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        throw IcalUnavailable(
            what + " could not be loaded: " + (reason ? reason : "unknown error"));
    }
    auto get = reinterpret_cast<GetIcalFunctions>(dlsym(module, icalFunctionsSymbol));
    const IcalFunctions* functions = get ? get() : nullptr;
    // A missing symbol, a null table or a leading size that differs from this build's struct all
    // mean a foreign module, which is closed again because nothing from it is handed out.
    if (!functions || functions->size != sizeof(IcalFunctions)) {
        dlclose(module);
        throw IcalUnavailable(what + " is not the one this program was built with");
    }
    // Never closed: the functions handed out live in it.
    return *functions;
}

std::string icalModulePath()
{
    if (const char* named = std::getenv(icalModuleVariable); named && *named)
        return named;
    std::error_code error;
    // /proc/self/exe gives the running program's path on Linux; if it cannot be read, the
    // build-tree path is used.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed
            = (program.parent_path() / icalModuleFromApplication).lexically_normal();
        if (std::filesystem::exists(installed, error))
            return installed.string();
    }
    return icalModuleInBuildTree;
}

const IcalFunctions& libical()
{
    // A failed load leaves the static unset, so the next call tries again.
    static const IcalFunctions& functions = loadIcalFunctions(icalModulePath());
    return functions;
}

DateComponents wallComponents(const icaltimetype& time)
{
    DateComponents c;
    c.calendar = CalendarIdentifier::gregorian;
    c.year = time.year;
    c.month = time.month;
    c.day = time.day;
    // For a date-only value, the hour, minute and second stay unset rather than zero.
    if (!time.is_date) {
        c.hour = time.hour;
        c.minute = time.minute;
        c.second = time.second;
    }
    return c;
}

} // namespace tidemark::ics

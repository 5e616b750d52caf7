#pragma once

#include "platform/foundation/Date.hpp"

#include <libical/ical.h>

#include <cstddef>
#include <stdexcept>
#include <string>

// The libical functions the task files' reader and writer call, one name a line.
//
// The program does not link libical: most starts read no task list, and loading it costs
// every start its mapping and relocations. A small module built with the program
// (IcalModule.cpp), which does link it, hands out these functions; it is loaded, and
// libical with it, the first time a task file is read in full or written.
#define TIDEMARK_ICAL_FUNCTIONS(X)                                                                 \
    X(icalcomponent_as_ical_string_r)                                                              \
    X(icalcomponent_free)                                                                          \
    X(icalcomponent_get_first_component)                                                           \
    X(icalcomponent_get_first_property)                                                            \
    X(icalcomponent_get_next_component)                                                            \
    X(icalcomponent_get_next_property)                                                             \
    X(icalcomponent_get_timezone)                                                                  \
    X(icalcomponent_isa)                                                                           \
    X(icalcomponent_new_clone)                                                                     \
    X(icaldurationtype_null_duration)                                                              \
    X(icalerror_get_error_state)                                                                   \
    X(icalerror_set_error_state)                                                                   \
    X(icalparameter_get_tzid)                                                                      \
    X(icalparameter_new_tzid)                                                                      \
    X(icalparser_add_line)                                                                         \
    X(icalparser_free)                                                                             \
    X(icalparser_get_state)                                                                        \
    X(icalparser_new)                                                                              \
    X(icalproperty_add_parameter)                                                                  \
    X(icalproperty_as_ical_string_r)                                                               \
    X(icalproperty_free)                                                                           \
    X(icalproperty_get_exdate)                                                                     \
    X(icalproperty_get_first_parameter)                                                            \
    X(icalproperty_get_status)                                                                     \
    X(icalproperty_get_summary)                                                                    \
    X(icalproperty_get_trigger)                                                                    \
    X(icalproperty_get_uid)                                                                        \
    X(icalproperty_get_value)                                                                      \
    X(icalproperty_get_xlicerror)                                                                  \
    X(icalproperty_isa)                                                                            \
    X(icalproperty_kind_to_string)                                                                 \
    X(icalproperty_new_action)                                                                     \
    X(icalproperty_new_completed)                                                                  \
    X(icalproperty_new_created)                                                                    \
    X(icalproperty_new_description)                                                                \
    X(icalproperty_new_dtstamp)                                                                    \
    X(icalproperty_new_dtstart)                                                                    \
    X(icalproperty_new_due)                                                                        \
    X(icalproperty_new_lastmodified)                                                               \
    X(icalproperty_new_percentcomplete)                                                            \
    X(icalproperty_new_sequence)                                                                   \
    X(icalproperty_new_status)                                                                     \
    X(icalproperty_new_summary)                                                                    \
    X(icalproperty_new_trigger)                                                                    \
    X(icalproperty_new_tzid)                                                                       \
    X(icalproperty_new_uid)                                                                        \
    X(icalrecur_iterator_free)                                                                     \
    X(icalrecur_iterator_new)                                                                      \
    X(icalrecur_iterator_next)                                                                     \
    X(icalrecurrencetype_from_string)                                                              \
    X(icaltime_as_timet_with_zone)                                                                 \
    X(icaltime_convert_to_zone)                                                                    \
    X(icaltime_from_timet_with_zone)                                                               \
    X(icaltime_is_null_time)                                                                       \
    X(icaltime_is_utc)                                                                             \
    X(icaltime_is_valid_time)                                                                      \
    X(icaltime_null_time)                                                                          \
    X(icaltimezone_get_builtin_timezone)                                                           \
    X(icaltimezone_get_component)                                                                  \
    X(icaltimezone_get_utc_timezone)                                                               \
    X(icaltimezone_truncate_vtimezone)                                                             \
    X(icaltriggertype_from_int)                                                                    \
    X(icalvalue_get_date)                                                                          \
    X(icalvalue_get_datetime)                                                                      \
    X(icalvalue_isa)

namespace tidemark::ics {

// The module's table: its own size first, so that a module of another build is told apart
// before any of its entries is called.
struct IcalFunctions {
    std::size_t size;
#define TIDEMARK_ICAL_ENTRY(name) decltype(&::name) name;
    TIDEMARK_ICAL_FUNCTIONS(TIDEMARK_ICAL_ENTRY)
#undef TIDEMARK_ICAL_ENTRY
};

// The C function of the module that gives its table.
inline constexpr const char* icalFunctionsSymbol = "tidemark_ical_functions";
using GetIcalFunctions = const IcalFunctions* (*)();

// The module could not be loaded: what says which file and why.
class IcalUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads the module at `path` and keeps it loaded. Throws IcalUnavailable when there is no
// such file, it cannot be loaded (libical missing, say) or it is not this build's module.
const IcalFunctions& loadIcalFunctions(const std::string& path);

// Where the program finds its module: the file TIDEMARK_ICAL_MODULE names when set, else
// beside the installed program, else in the build tree.
inline constexpr const char* icalModuleVariable = "TIDEMARK_ICAL_MODULE";
std::string icalModulePath();

// The Gregorian date, and the wall time unless `time` is a date, that `time` names; no zone.
DateComponents wallComponents(const icaltimetype& time);

// The functions, the module loaded at the first call (again at the next one after a
// failure); safe from any thread. Throws IcalUnavailable as loadIcalFunctions does.
const IcalFunctions& libical();

} // namespace tidemark::ics

// The module that hands the task files' reader and writer libical's functions: built as a
// shared object of its own, linked with libical, and loaded on first use
// (IcalFunctions.hpp).

#include "platform/eventstore/IcalFunctions.hpp"

extern "C" __attribute__((visibility("default"))) const tidemark::ics::IcalFunctions*
tidemark_ical_functions()
{
    static const tidemark::ics::IcalFunctions functions { sizeof(tidemark::ics::IcalFunctions),
#define TIDEMARK_ICAL_ADDRESS(name) &::name,
        TIDEMARK_ICAL_FUNCTIONS(TIDEMARK_ICAL_ADDRESS)
#undef TIDEMARK_ICAL_ADDRESS
    };
    return &functions;
}

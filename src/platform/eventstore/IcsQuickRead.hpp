#pragma once

#include "platform/eventstore/IcsTodo.hpp"

#include <optional>
#include <string_view>

// The two readers behind `ics::parse`.
//
// Nearly every task file is written by a handful of programs in one plain shape: a
// VCALENDAR holding time zones and one VTODO with a few well-known properties and alarms.
// `readCommonShape` reads exactly that shape without libical, several times faster; it
// reads a file the same as libical's parser does or not at all. Everything it is not sure
// of (other components, properties or parameters it does not know, escapes, spaces
// around values, dates it would have to check, lower-case names, several tasks, anything
// the full reader would say a word about) makes it give up, and the full reader takes the
// file. Both readers are kept apart here so that tests can hold them side by side.
namespace tidemark::ics {

// The file as `parse` reads it, when it has the common shape; none otherwise.
std::optional<File> readCommonShape(std::string_view bytes);

// The file as libical's parser reads it, whatever its shape.
File parseInFull(std::string_view bytes);

} // namespace tidemark::ics

#pragma once

#include "platform/foundation/Date.hpp"

#include <string>

namespace tidemark {

// The date and time of `date` in the local zone, written in the short form of the user's
// locale ("5/14/24 9:41 AM" in American English), to the minute.
std::string shortLocaleDateTimeText(Date date);

// A time of day's pattern in ICU's symbols ("h:mm a") as the display format of Qt's time
// editors ("h:mm AP"): hours, minutes, seconds and the day period keep their places and the
// rest stays literal text (a zone or anything Qt cannot edit is left out).
std::string qtTimeEditFormat(const std::string& icuPattern);

} // namespace tidemark

#pragma once

#include "platform/foundation/Date.hpp"
#include "platform/usernotifications/NotificationTypes.hpp"

#include <string_view>

// The rules the notification centre's kept files keep in their format alone, shared by the
// target that runs only them and the one that then starts a centre over the files.

namespace tidemark::fuzz {

// 2023-11-14 22:13:20 UTC: the centre's clock during a run.
inline const Date notificationsNow = dateFromTimeIntervalSince1970(1'700'000'000);

// The bytes read as the pending requests' file and as the user's answer: every request
// read meets the rules for adding one, and what is read is written and read back the same;
// a request made of the bytes, added to what was read, is kept under its identifier made
// valid UTF-8.
void checkNotificationFiles(std::string_view bytes);

// A request whose identifier and texts are the bytes, an hour ahead and repeating.
UNNotificationRequest requestOfBytes(std::string_view bytes);

} // namespace tidemark::fuzz

/*
 * Turns a failure to write one of the program's own places into a localized "Settings" message.
 * placeProblemText picks a phrase from the system error number and fills it with the place as
 * shown. placeError sets that cause into a lead phrase to build an Error.
 */
#include "core/PlaceProblems.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tidemark {

std::string placeProblemText(const std::filesystem::path& place, int systemErrno)
{
    const std::string shown = XdgPlaces().shown(place);
    // This key remains only when systemErrno is 0, because every other value either picks its own
    // key or returns early from the default branch.
    const char* key = "place_not_written_failure_label %@";
    switch (systemErrno) {
    case EACCES:
    case EPERM:
        key = "place_not_permitted_failure_label %@";
        break;
    case EROFS:
        key = "place_read_only_disk_failure_label %@";
        break;
    case ENOSPC:
    case EDQUOT:
        key = "place_disk_full_failure_label %@";
        break;
    case ENOTDIR:
    case EEXIST:
        key = "place_not_a_folder_failure_label %@";
        break;
    case ELOOP:
        key = "place_symbolic_link_failure_label %@";
        break;
    case EISDIR:
        key = "place_is_a_folder_failure_label %@";
        break;
    case 0:
        break;
    default:
        // Any other cause is named as the system words it, not hidden behind a general one.
        return localized("Settings", "place_system_failure_label %@ %@", shown,
            std::string(std::strerror(systemErrno)));
    }
    return localized("Settings", key, shown);
}

Error placeError(const std::string& detail, const std::string& leadKey,
    const std::filesystem::path& place, int systemErrno)
{
    const std::string cause = placeProblemText(place, systemErrno);
    // A lead of two values names the program first.
    if (std::count(leadKey.begin(), leadKey.end(), '%') == 2)
        return Error(detail, localized("Settings", leadKey, AppInfo::name(), cause));
    // Any lead whose count of '%' is not two, such as "x %@" with one, gets the cause as its only
    // value.
    return Error(detail, localized("Settings", leadKey, cause));
}

} // namespace tidemark

#pragma once

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/foundation/XdgPlaces.hpp"

#include <QString>

#include <string>

namespace tidemark {

// A text of the task lists' string table, and one that names the application.
inline QString taskListsText(const char* key)
{
    return QString::fromStdString(localized("TaskLists", key));
}

inline QString taskListsTextWithName(const char* key)
{
    return QString::fromStdString(localized("TaskLists", key, AppInfo::name()));
}

// A folder as the user would type it: the home folder as "~".
inline QString shownFolder(const std::string& folder)
{
    return QString::fromStdString(XdgPlaces().shown(folder));
}

} // namespace tidemark

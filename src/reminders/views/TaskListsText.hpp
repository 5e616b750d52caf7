#pragma once

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"

#include <QString>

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

} // namespace tidemark

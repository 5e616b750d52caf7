/*
 * Makes one process-wide action that opens each address through the workspace. A failed open logs
 * the workspace's error message and returns false; otherwise the action returns true.
 */
#include "menubar/views/OpenURLAction.hpp"

#include "platform/logging/LogCategories.hpp"
#include "platform/workspace/Workspace.hpp"

namespace tidemark {

OpenURLAction OpenURLAction::system()
{
    // A function-local static is built on the first call. Every later call returns a copy sharing
    // the same function, so all the copies compare equal.
    static const OpenURLAction shared([](const std::string& url) {
        Workspace workspace;
        auto opened = workspace.openUrl(url);
        if (!opened.isSuccess()) {
            appLogger(logcategory::application)
                .error("could not open " + url + ": " + opened.error().message);
            return false;
        }
        return true;
    });
    return shared;
}

} // namespace tidemark

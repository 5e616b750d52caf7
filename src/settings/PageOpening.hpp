#pragma once

#include "core/Error.hpp"
#include "platform/reactive/Publisher.hpp"
#include "platform/workspace/Workspace.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tidemark {

// A page another program shows for the program, named in a failure to open it.
enum class OpenedPage {
    userGuide,
    website,
    reviewPage,
};

// One thing learnt about opening a page: none once it opened, else why it did not: xdg-open's
// words as the description, for the log, and what the person can do as the message.
using PageOutcome = std::optional<Error>;

// A failure to open `page`, from what went wrong in its opener.
Error pageError(OpenedPage page, const WorkspaceError& error);

// Opens `address` (a web address, or a file's) in the desktop's browser through `workspace`,
// and tells each outcome as it is learnt, on the main thread: none once it opened, then a
// failure should its opener end with one, however late. Each outcome is logged in `category`,
// a failure as an error.
rx::Publisher<PageOutcome> openPage(std::shared_ptr<Workspace> workspace,
    const std::string& address, OpenedPage page, std::string_view category);

} // namespace tidemark

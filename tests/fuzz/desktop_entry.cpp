// The autostart entry: a desktop entry file in the user's config folder that the user, the
// desktop's own settings or an older installation may have written. Reading never throws
// or crashes; an entry read, written again as the writer writes entries, reads back as
// the same entry, also with its Exec line changed to a command made of the input; and
// any command (arguments of any bytes but NUL) written as an Exec line splits back into
// the same arguments, in the line and in the entry.

#include "FuzzCheck.hpp"

#include "platform/loginitems/DesktopEntry.hpp"

#include <string>
#include <vector>

using namespace tidemark;

namespace {

std::vector<std::pair<std::string, std::string>> keysOf(const DesktopEntry& entry)
{
    return { entry.values.begin(), entry.values.end() };
}

// The entry written and read again.
DesktopEntry checkRoundTrip(const DesktopEntry& entry)
{
    const auto written = desktopEntryText(keysOf(entry));
    const auto reread = parseDesktopEntry(written);
    FUZZ_CHECK_THAT(reread.has_value(), written.substr(0, 2000));
    FUZZ_CHECK_THAT(*reread == entry, written.substr(0, 2000));
    return *reread;
}

// The input split at NUL bytes: the arguments of a command.
std::vector<std::string> argumentsOf(std::string_view bytes)
{
    std::vector<std::string> arguments;
    if (bytes.empty())
        return arguments;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = bytes.find('\0', start);
        arguments.emplace_back(bytes.substr(start, end - start));
        if (end == std::string_view::npos)
            return arguments;
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = fuzz::text(data, size);

    const auto arguments = argumentsOf(bytes);
    const auto line = execLine(arguments);
    FUZZ_CHECK_THAT(splitExecLine(line) == arguments, line.substr(0, 2000));

    auto entry = parseDesktopEntry(bytes);
    if (!entry)
        entry = DesktopEntry { { { "Type", "Application" } } };
    checkRoundTrip(*entry);
    if (const auto command = entry->command())
        FUZZ_CHECK_THAT(splitExecLine(execLine(*command)) == command, execLine(*command));

    // The program's own command written into the entry.
    entry->values["Exec"] = line;
    const auto changed = checkRoundTrip(*entry);
    FUZZ_CHECK_THAT(
        changed.command() == (arguments.empty() ? std::nullopt : std::optional(arguments)),
        line.substr(0, 2000));
    return 0;
}

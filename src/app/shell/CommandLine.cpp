#include "app/shell/CommandLine.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/loginitems/LoginItems.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tidemark {

namespace {

// Qt's own options, as QGuiApplication and QApplication read them. Those in the first list
// take the next argument as their value.
constexpr std::array<std::string_view, 14> qtOptionsWithValue {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "display",
    "style",
    "stylesheet",
    "session",
    "name",
    "title",
    "geometry",
    "qwindowgeometry",
    "qwindowtitle",
    "qwindowicon",
};
constexpr std::array<std::string_view, 6> qtFlags {
    "reverse",
    "widgetcount",
    "nograb",
    "dograb",
    "sync",
    "testability",
};

// Qt takes its options with one dash or two, and a few of them as -option=value.
std::string_view qtOptionName(std::string_view argument)
{
    if (argument.size() < 2 || argument[0] != '-')
        return {};
    argument.remove_prefix(argument[1] == '-' ? 2 : 1);
    return argument.substr(0, argument.find('='));
}

bool contains(const auto& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

CommandLineAnswer answerCommandLine(const std::vector<std::string>& arguments)
{
    using Kind = CommandLineAnswer::Kind;
    const std::string name = AppInfo::name();
    // Help and the version win over anything else on the line, as they do in other programs.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--help" || arguments[i] == "-h")
            return { Kind::print, localized("Localizable", "command_line_help %@", name) };
        if (arguments[i] == "--version")
            return { Kind::print,
                localized("Localizable", "command_line_version %@ %@", name,
                    AppInfo::shortVersion().value_or("")) };
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == launchedAtLoginArgument)
            continue;
        const std::string_view option = qtOptionName(argument);
        if (contains(qtFlags, option) || option.starts_with("qmljsdebugger"))
            continue;
        if (contains(qtOptionsWithValue, option)) {
            if (argument.find('=') != std::string::npos)
                continue;
            if (i + 1 < arguments.size()) {
                ++i;
                continue;
            }
            return { Kind::refuse,
                localized("Localizable", "command_line_missing_value %@ %@", name, argument) };
        }
        return { Kind::refuse,
            localized("Localizable", "command_line_unknown_argument %@ %@", name, argument) };
    }
    return {};
}

} // namespace tidemark

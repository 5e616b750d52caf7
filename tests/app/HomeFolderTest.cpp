// Every place the program keeps or looks for something of the user's takes one home folder:
// $HOME where it is set, else the account's own. Without HOME the store and the settings
// followed the account while the log went to /.local/state and open at login to
// /.config/autostart.
#include "platform/eventstore/EventStore.hpp"
#include "platform/foundation/UserDefaults.hpp"
#include "platform/foundation/XdgPlaces.hpp"
#include "platform/logging/LogSystem.hpp"
#include "platform/loginitems/LoginItems.hpp"
#include "reminders/PersistenceController.hpp"
#include "reminders/views/TaskListsText.hpp"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tidemark::test {
namespace {

// Unsets the variables for as long as it lives, and sets them again as they were.
class UnsetVariables {
public:
    explicit UnsetVariables(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
            ::unsetenv(name);
        }
    }
    ~UnsetVariables()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST(HomeFolderTest, WithoutHomeEveryPlaceFollowsTheAccountsHomeFolder)
{
    const UnsetVariables unset { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
        "TIDEMARK_CALENDARS_DIR" };
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::filesystem::path home = account->pw_dir;
    if (home.empty() || home == "/")
        GTEST_SKIP() << "the account's home is the root folder, where the two cannot differ";

    EXPECT_EQ(XdgPlaces().home(), home);
    EXPECT_EQ(defaultLocalStoreDirectory(), home / ".local/share/tidemark");
    EXPECT_EQ(UserDefaults::defaultDirectory(), home / ".config/tidemark");
    EXPECT_EQ(LoggingConfiguration::standard().stateDirectory, home / ".local/state/tidemark");
    EXPECT_EQ(LoginItemsConfiguration::standard("com.tidemark.Tidemark").autostartDirectory,
        home / ".config/autostart");
    EXPECT_EQ(
        EventStore::defaultRootPath().toStdString(), (home / ".local/share/calendars").string());
    EXPECT_EQ(shownFolder((home / ".local/share/calendars").string()).toStdString(),
        "~/.local/share/calendars");
    EXPECT_EQ(XdgPlaces().dataSearchDirs().front(), home / ".local/share");
}

} // namespace
} // namespace tidemark::test

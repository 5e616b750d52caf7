#include "settings/PageOpening.hpp"

#include <gtest/gtest.h>

namespace tidemark {
namespace {

// What a person reads when a page could not be opened: what to do, by what went wrong; the
// opener's own words stay the log's. A file no program of the desktop opens (the guide where
// no web browser is set up) is named, with what shows it.
TEST(PageError, SaysWhatToDoByWhatWentWrong)
{
    const struct {
        OpenedPage page;
        WorkspaceError error;
        std::string message;
    } cases[] = {
        { OpenedPage::website, { "xdg-open ended with status 4", WorkspaceError::Kind::notOpened },
            "The website couldn't be opened. Check that a web browser is installed and chosen as "
            "the default in your desktop's settings, then try again." },
        { OpenedPage::reviewPage, { "no xdg-open", WorkspaceError::Kind::noOpener },
            "The review page couldn't be opened. Install xdg-utils, then try again." },
        { OpenedPage::userGuide,
            { "no program for text/html files", WorkspaceError::Kind::noProgramForType,
                "/usr/share/doc/tidemark/guide.html" },
            "The user's guide needs a web browser, and none is set up. Open the file "
            "“/usr/share/doc/tidemark/guide.html” in a web browser." },
    };
    for (const auto& c : cases) {
        const Error error = pageError(c.page, c.error);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.description, c.error.message) << "for the log";
    }
}

} // namespace
} // namespace tidemark

#include "app/shell/CommandLine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tidemark {
namespace {

using Kind = CommandLineAnswer::Kind;

struct Case {
    std::vector<std::string> arguments;
    Kind kind;
    std::string textHas; // part of the text; empty where there is none
};

TEST(CommandLine, AnswersEachLineAsItsArgumentsAsk)
{
    const std::vector<Case> cases {
        { { "tidemark" }, Kind::start, "" },
        { { "tidemark", "--launched-at-login" }, Kind::start, "" },
        // Help and the version win wherever they stand, before anything is started.
        { { "tidemark", "--help" }, Kind::print, "Usage: tidemark" },
        { { "tidemark", "-h" }, Kind::print, "--launched-at-login" },
        { { "tidemark", "--launched-at-login", "--help" }, Kind::print, "Usage: tidemark" },
        { { "tidemark", "--frobnicate", "--help" }, Kind::print, "Usage: tidemark" },
        { { "tidemark", "--version" }, Kind::print, "Tidemark " },
        // Qt's own options pass, with their values, in each of the forms Qt reads.
        { { "tidemark", "-session", "1234-abcd" }, Kind::start, "" },
        { { "tidemark", "--platform", "xcb", "--launched-at-login" }, Kind::start, "" },
        { { "tidemark", "-style=Fusion", "-reverse" }, Kind::start, "" },
        { { "tidemark", "-qmljsdebugger=port:1234" }, Kind::start, "" },
        // What it doesn't know is named back, and a value that is missing is said.
        { { "tidemark", "--frobnicate" }, Kind::refuse, "\u201c--frobnicate\u201d" },
        { { "tidemark", "reminder.ics" }, Kind::refuse, "reminder.ics" },
        { { "tidemark", "--launched-at-login=yes" }, Kind::refuse, "--launched-at-login=yes" },
        { { "tidemark", "-display" }, Kind::refuse, "-display needs a value" },
        { { "tidemark", "-" }, Kind::refuse, "\u201c-\u201d" },
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += argument + ' ';
        SCOPED_TRACE(line);
        const CommandLineAnswer answer = answerCommandLine(c.arguments);
        EXPECT_EQ(answer.kind, c.kind);
        if (c.textHas.empty())
            EXPECT_EQ(answer.text, "");
        else
            EXPECT_NE(answer.text.find(c.textHas), std::string::npos) << answer.text;
    }
}

TEST(CommandLine, TheVersionNamesTheProgramAndItsVersionAlone)
{
    const CommandLineAnswer answer = answerCommandLine({ "tidemark", "--version" });
    EXPECT_EQ(answer.text.find('\n'), std::string::npos);
    EXPECT_GT(answer.text.size(), std::string("Tidemark ").size());
}

} // namespace
} // namespace tidemark

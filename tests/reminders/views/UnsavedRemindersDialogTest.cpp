// The question a quit asks while typed reminders were never saved: it names them, and only its
// Quit Anyway ends the program; Return, Escape and the window's close button go back.
#include "reminders/views/UnsavedRemindersDialog.hpp"
#include "support/KeyboardFocus.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tidemark {
namespace {

TEST(UnsavedRemindersDialogTest, NamesTheFirstFewTitlesAndHowManyMore)
{
    struct Case {
        const char* name;
        std::vector<std::string> titles;
        std::string heading;
        std::string lines;
    };
    const Case cases[] = {
        { "one", { "Tea" }, "A reminder you typed isn't saved", "“Tea”" },
        { "one untitled among two", { "", "Tea" }, "2 reminders you typed aren't saved",
            "A reminder without a title\n“Tea”" },
        { "more than it names", { "a", "b", "c", "d", "e", "f", "g" },
            "7 reminders you typed aren't saved", "“a”\n“b”\n“c”\n“d”\n“e”\nand 2 more" },
    };
    for (const Case& c : cases) {
        UnsavedRemindersDialog dialog(c.titles);
        EXPECT_EQ(dialog.accessibleName().toStdString(), c.heading) << c.name;
        EXPECT_EQ(dialog.titlesLabel()->text().toStdString(), c.lines) << c.name;
        EXPECT_TRUE(dialog.backButton()->isDefault()) << c.name;
    }
}

TEST(UnsavedRemindersDialogTest, OnlyQuitAnywayEndsTheProgram)
{
    struct Way {
        const char* name;
        std::function<void(UnsavedRemindersDialog&)> close;
        int result;
    };
    const Way ways[] = {
        { "Return", [](auto& dialog) { test::pressKey(dialog.backButton(), Qt::Key_Return); },
            QDialog::Rejected },
        { "Escape", [](auto& dialog) { test::pressKey(&dialog, Qt::Key_Escape); },
            QDialog::Rejected },
        { "the window's close button", [](auto& dialog) { dialog.close(); }, QDialog::Rejected },
        { "Go Back", [](auto& dialog) { dialog.backButton()->click(); }, QDialog::Rejected },
        { "Quit Anyway", [](auto& dialog) { dialog.quitButton()->click(); }, QDialog::Accepted },
    };
    for (const Way& way : ways) {
        UnsavedRemindersDialog dialog({ "Tea" });
        QTimer::singleShot(0, &dialog, [&] { way.close(dialog); });
        // A way that does not close it leaves this timer to close it and the test to fail.
        QTimer::singleShot(30000, &dialog, [&] { dialog.done(-1); });
        EXPECT_EQ(dialog.exec(), way.result) << way.name;
    }
}

} // namespace
} // namespace tidemark

// The window a start shows when its reminder store cannot be used: it says what the text says,
// the store's words only where there are some, and every way of closing it ends it (the start
// waits on it, then ends the program).
#include "reminders/views/LocalStoreUnavailableDialog.hpp"
#include "support/KeyboardFocus.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tidemark {
namespace {

LocalStoreUnavailableText sampleText(std::string detail = {})
{
    LocalStoreUnavailableText text;
    text.title = "Tidemark can't open its reminders";
    text.folderLabel = "Tidemark keeps its reminders in this folder:";
    text.folder = "~/.local/share/tidemark";
    text.explanation = "It is on a file system mounted read-only.";
    text.detail = std::move(detail);
    return text;
}

std::vector<QString> labelTexts(const QWidget& dialog)
{
    std::vector<QString> texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.push_back(label->text());
    return texts;
}

bool shows(const QWidget& dialog, const std::string& text)
{
    const auto texts = labelTexts(dialog);
    return std::find(texts.begin(), texts.end(), QString::fromStdString(text)) != texts.end();
}

TEST(LocalStoreUnavailableDialogTest, SaysWhatTheTextSaysAndTheStoresWordsOnlyWhereThereAreSome)
{
    const auto plain = sampleText();
    LocalStoreUnavailableDialog dialog(plain);
    EXPECT_EQ(dialog.windowTitle().toStdString(), plain.title);
    for (const std::string& part :
        { plain.title, plain.folderLabel, plain.folder, plain.explanation })
        EXPECT_TRUE(shows(dialog, part)) << part;
    EXPECT_EQ(dialog.findChild<QLabel*>("detail"), nullptr);
    // The folder is there to be copied.
    const auto* folder = dialog.findChild<QLabel*>("folder");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(dialog.quitButton()->isDefault());

    const auto other = sampleText("The reminder store could not be opened (database is locked)");
    LocalStoreUnavailableDialog withDetail(other);
    const auto* detail = withDetail.findChild<QLabel*>("detail");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->text().toStdString(), other.detail);
}

// A long explanation (a path outside the home, the command that makes it the person's own)
// is shown whole as the window first appears: every line of every text lies inside it.
TEST(LocalStoreUnavailableDialogTest, ALongTextIsShownWholeAsTheWindowAppears)
{
    auto text = sampleText();
    text.folder = "/tmp/tidemark-sudo-left-NADVKa/data/tidemark";
    text.explanation = "/tmp/tidemark-sudo-left-NADVKa/data/tidemark/Tidemark.lock belongs to the "
                       "user root, who could read or change what Tidemark keeps there, so "
                       "Tidemark doesn't use it. Run “sudo chown -R nobody: "
                       "/tmp/tidemark-sudo-left-NADVKa/data/tidemark/Tidemark.lock” in a "
                       "terminal to make it yours, or ask the computer's administrator to, then "
                       "start Tidemark again.";
    LocalStoreUnavailableDialog dialog(text);
    dialog.show();
    QApplication::processEvents();
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << label->text().toStdString() << ": cut at the bottom";
        EXPECT_LE(label->geometry().bottom(), dialog.quitButton()->geometry().top())
            << label->text().toStdString();
    }
    dialog.close();
}

// Whichever way the person closes it, the window's run ends: the start goes on to end the
// program. (A way that left it open would leave a login start hanging behind it.)
TEST(LocalStoreUnavailableDialogTest, EveryWayOfClosingItEndsIt)
{
    struct Way {
        const char* name;
        std::function<void(LocalStoreUnavailableDialog&)> close;
    };
    const Way ways[] = {
        { "Return", [](auto& dialog) { test::pressKey(dialog.quitButton(), Qt::Key_Return); } },
        { "Escape", [](auto& dialog) { test::pressKey(&dialog, Qt::Key_Escape); } },
        { "the Quit button", [](auto& dialog) { dialog.quitButton()->click(); } },
        { "the window's close button", [](auto& dialog) { dialog.close(); } },
    };
    for (const Way& way : ways) {
        LocalStoreUnavailableDialog dialog(sampleText());
        bool ran = false;
        QTimer::singleShot(0, &dialog, [&] {
            ran = true;
            way.close(dialog);
        });
        // exec returns only once the window is closed; a way that does not close it leaves the
        // timer below to close it and the test to fail.
        QTimer::singleShot(30000, &dialog, [&] { dialog.done(-1); });
        const int result = dialog.exec();
        EXPECT_TRUE(ran) << way.name;
        EXPECT_NE(result, -1) << way.name << " left the window open";
        EXPECT_FALSE(dialog.isVisible()) << way.name;
    }
}

} // namespace
} // namespace tidemark

// The question whether the task lists may be used, through the event store's real access
// layer on a temporary folder: each way of answering it, the answer kept on disk, and no
// second question, in this run or the next.
#include "reminders/views/CalendarAccessDialog.hpp"

#include "platform/eventstore/EventStore.hpp"
#include "support/KeyboardFocus.hpp"
#include "support/SettleUntil.hpp"
#include "support/TestMainQueue.hpp"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace tidemark {
namespace {

// Collects only visible dialogs, so one that has been closed but not yet deleted is not counted.
std::vector<CalendarAccessDialog*> openDialogs()
{
    std::vector<CalendarAccessDialog*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CalendarAccessDialog*>(widget);
            dialog && dialog->isVisible())
            found.push_back(dialog);
    }
    return found;
}

// Lets the question come up (it is put on the main queue) and dialogs deleted on closing go.
// Until `condition` holds; a failure names what did not happen.
template <class Condition> void settleUntil(Condition condition, std::string_view what)
{
    ASSERT_TRUE(test::settleUntil(condition, what));
}

// Filled in by the completion handler: calls counts how often it ran, so a second answer shows up
// as 2; failed is whether an error came with the answer.
struct Answer {
    int calls = 0;
    bool granted = false;
    bool failed = false;
};

class CalendarAccessDialogTest : public testing::Test {
protected:
    QString root() const { return m_dir.path() + "/calendars"; }
    // Lies inside the stateDirectory that makeStore gives the store, so kept() reads what that
    // store wrote.
    QString answerFile() const { return m_dir.path() + "/state/eventstore-access"; }
    std::unique_ptr<EventStore> makeStore() const
    {
        EventStoreOptions options;
        options.rootPath = root();
        options.stateDirectory = m_dir.path() + "/state";
        // The root is captured by value, so the prompt keeps its own copy of the path.
        options.accessPrompt = calendarAccessDialogPrompt([root = root()] { return root; });
        return std::make_unique<EventStore>(options);
    }
    QByteArray kept() const
    {
        QFile file(answerFile());
        // A missing or unreadable file gives an empty array, so a test can tell "nothing kept"
        // from either answer.
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
    static void request(EventStore& store, Answer& answer)
    {
        // The handler holds `answer` by reference; in the tests each Answer is a local that
        // outlives every settle that can run the handler.
        store.requestFullAccessToReminders(
            [&answer](bool granted, std::optional<EventStoreError> error) {
                ++answer.calls;
                answer.granted = granted;
                answer.failed = error.has_value();
            });
    }

    // Each test gets a new fixture, so a new empty temporary folder: no answer kept by one test is
    // seen by another.
    QTemporaryDir m_dir;
};

TEST_F(CalendarAccessDialogTest, SaysWhatItWillUseAndWhoElseUsesIt)
{
    // Built directly with the root, without a store, just to read its labels and buttons.
    CalendarAccessDialog dialog(root());
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    const QString all = texts.join('\n');
    // The root must be a label's whole text, not just part of one.
    EXPECT_TRUE(texts.contains(root())) << all.toStdString();
    for (const char* program : { "vdirsyncer", "todoman", "khal" })
        EXPECT_TRUE(all.contains(QLatin1String(program))) << program;
    EXPECT_EQ(dialog.allowButton()->text(), QStringLiteral("Allow"));
    EXPECT_EQ(dialog.dontAllowButton()->text(), QStringLiteral("Don't Allow"));
    EXPECT_TRUE(dialog.allowButton()->isDefault());
    EXPECT_FALSE(dialog.dontAllowButton()->isDefault());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    // With no parent it is a top-level widget, which is the only kind openDialogs() finds.
    EXPECT_EQ(dialog.parentWidget(), nullptr);
}

TEST_F(CalendarAccessDialogTest, EachAnswerIsKeptAndNotAskedForAgain)
{
    struct Case {
        const char* name;
        std::function<void(CalendarAccessDialog&)> answer;
        bool granted;
    };
    const Case cases[] = {
        { "Return", [](CalendarAccessDialog& d) { test::pressKey(&d, Qt::Key_Return); }, true },
        { "Allow clicked", [](CalendarAccessDialog& d) { d.allowButton()->click(); }, true },
        { "Escape", [](CalendarAccessDialog& d) { test::pressKey(&d, Qt::Key_Escape); }, false },
        { "Don't Allow clicked", [](CalendarAccessDialog& d) { d.dontAllowButton()->click(); },
            false },
        { "window closed", [](CalendarAccessDialog& d) { d.close(); }, false },
    };
    // Each case deletes the kept answer and builds a new store, so every case starts from
    // notDetermined.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(answerFile());
        auto store = makeStore();
        ASSERT_EQ(
            store->authorizationStatus(EntityType::reminder), AuthorizationStatus::notDetermined);

        // Two requests while the question is open: one dialog, both answered by it.
        Answer first, second;
        request(*store, first);
        request(*store, second);
        settleUntil([] { return !openDialogs().empty(); }, "the question asked");
        // Settling until idle gives a second dialog, if one were queued, time to appear before the
        // count below.
        ASSERT_TRUE(test::settleUntilIdle("a second question, if any"));
        auto dialogs = openDialogs();
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(first.calls, 0) << "nothing is answered before the user";
        // The one dialog answers both requests.
        c.answer(*dialogs.front());
        settleUntil([&] { return openDialogs().empty() && first.calls > 0 && second.calls > 0; },
            "the question answered and closed");
        // Likewise gives a second call of either handler time to run before calls is checked
        // against 1.
        ASSERT_TRUE(test::settleUntilIdle("a second answer, if any"));
        EXPECT_TRUE(openDialogs().empty());
        for (const Answer* answer : { &first, &second }) {
            EXPECT_EQ(answer->calls, 1);
            EXPECT_EQ(answer->granted, c.granted);
            EXPECT_FALSE(answer->failed) << "a refusal is an answer, not an error";
        }
        const auto status
            = c.granted ? AuthorizationStatus::fullAccess : AuthorizationStatus::denied;
        EXPECT_EQ(store->authorizationStatus(EntityType::reminder), status);
        EXPECT_EQ(kept(), c.granted ? "reminders=fullAccess" : "reminders=denied");

        // The next start reads the answer and asks nobody.
        store.reset();
        auto next = makeStore();
        EXPECT_EQ(next->authorizationStatus(EntityType::reminder), status);
        Answer again;
        // With an answer already kept, the request is answered without any dialog, and the handler
        // still runs once.
        request(*next, again);
        settleUntil([&] { return again.calls > 0; }, "the kept answer given");
        ASSERT_TRUE(test::settleUntilIdle("a question, if any"));
        EXPECT_TRUE(openDialogs().empty());
        EXPECT_EQ(again.calls, 1);
        EXPECT_EQ(again.granted, c.granted);
    }
}

// "Ask Again": the user's own request lifts a kept refusal, and the question comes again;
// a grant is never forgotten that way.
TEST_F(CalendarAccessDialogTest, ForgettingARefusalAsksAgainAndAGrantStays)
{
    auto store = makeStore();
    Answer refused;
    request(*store, refused);
    settleUntil([] { return !openDialogs().empty(); }, "the question asked");
    ASSERT_EQ(openDialogs().size(), 1u);
    // Escape refuses, which writes "reminders=denied".
    test::pressKey(openDialogs().front(), Qt::Key_Escape);
    settleUntil([&] { return refused.calls > 0 && openDialogs().empty(); },
        "Escape answering the question");
    ASSERT_EQ(kept(), "reminders=denied");

    // After a refusal this returns the status to notDetermined and deletes the kept file, so the
    // next request opens the question again.
    store->forgetRefusal(EntityType::reminder);
    EXPECT_EQ(store->authorizationStatus(EntityType::reminder), AuthorizationStatus::notDetermined);
    EXPECT_FALSE(QFile::exists(answerFile())) << "forgotten on disk too";
    Answer allowed;
    request(*store, allowed);
    settleUntil([] { return !openDialogs().empty(); }, "the question asked again");
    ASSERT_EQ(openDialogs().size(), 1u);
    test::pressKey(openDialogs().front(), Qt::Key_Return);
    settleUntil([&] { return allowed.calls > 0 && openDialogs().empty(); },
        "Return answering the question");
    EXPECT_TRUE(allowed.granted);
    EXPECT_EQ(kept(), "reminders=fullAccess");

    // After a grant the same call leaves both the status and the file as they were.
    store->forgetRefusal(EntityType::reminder);
    EXPECT_EQ(store->authorizationStatus(EntityType::reminder), AuthorizationStatus::fullAccess);
    EXPECT_EQ(kept(), "reminders=fullAccess");
}

} // namespace
} // namespace tidemark

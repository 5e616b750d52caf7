#include "CalDavFixture.hpp"

#include "notifications/NotificationsSlice.hpp"
#include "notifications/UserNotificationReminderActionIdentifier.hpp"
#include "platform/foundation/UndoManager.hpp"
#include "reminders/ReminderFailures.hpp"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace tidemark::test {
namespace {

// The permission bits of a file; -1 when it cannot be read.
int modeOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// What the notification centre reports when the user picks a snooze button.
AppAction notificationResponse(UserNotificationReminderActionIdentifier button, std::string id)
{
    return AppAction::Notifications { NotificationsAction {
        UserNotificationsAction::NotificationAction {
            std::string(rawValue(button)), std::move(id) } } };
}

// A task of todoman's listing, without todoman's own running number, as text.
std::string listing(QJsonObject task)
{
    task.remove("id");
    return QJsonDocument(task).toJson(QJsonDocument::Compact).toStdString();
}

class CalDavRoundTripTest : public CalDavFixture {
protected:
    // todoman makes a task in the second tree, from 09:30 to 10:00 in Berlin (08:30 to 09:00
    // UTC); vdirsyncer takes it to the server and from there into Tidemark's tree, and
    // Tidemark reads it into its list.
    void bringTaskToTidemark()
    {
        todoman({ "new", "--list", "Errands", "--start", "2030-01-02 09:30", "--due",
            "2030-01-02 10:00", "--location", "Corner shop", "--priority", "high", "Buy milk" });
        const QString madeFile = onlyTaskFile(secondList());
        ASSERT_FALSE(madeFile.isEmpty());
        m_made = readFile(madeFile);
        const QJsonArray listed = todomanTasks();
        ASSERT_EQ(listed.size(), 1);
        m_listed = listed[0].toObject();

        ASSERT_NO_FATAL_FAILURE(sync("second"));
        ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
        m_file = onlyTaskFile(tidemarkList());
        ASSERT_FALSE(m_file.isEmpty());

        ASSERT_NO_FATAL_FAILURE(startTidemark());
        // Switching notifications on asks for a read of the reminders too, which may come back
        // before the lists are read and one of them chosen: wait for both.
        ASSERT_TRUE(waitUntil([&] {
            return onlyReminder().has_value() && state().reminders.selectedList.has_value();
        })) << "Tidemark's list holds "
            << state().remindersStore.items.value.size() << " reminders, "
            << (state().reminders.selectedList ? "a" : "no") << " list chosen";
        m_reminder = *onlyReminder();
        // The list, named on the server, is the one Tidemark shows.
        ASSERT_TRUE(state().reminders.selectedList.has_value());
        EXPECT_EQ(state().reminders.selectedList->id, "caldav/errands");
        EXPECT_EQ(state().reminders.selectedList->title, "Errands");
        EXPECT_EQ(m_reminder.listID, "caldav/errands");
        EXPECT_EQ(m_reminder.title, "Buy milk");
        EXPECT_EQ(epochSeconds(startDate(m_reminder)), epochSeconds(at(8, 30)));
        EXPECT_EQ(epochSeconds(dueDate(m_reminder)), epochSeconds(at(9, 0)));
    }

    std::vector<std::string> pendingNotifications() const
    {
        std::vector<std::string> identifiers;
        m_center->getPendingNotificationRequests(
            [&](const std::vector<UNNotificationRequest>& requests) {
                for (const auto& request : requests)
                    identifiers.push_back(request.identifier);
            });
        return identifiers;
    }

    bool reminderDue(Date date) const
    {
        const auto reminder = onlyReminder();
        return reminder && dueDate(*reminder) == date;
    }

    QByteArray m_made; // the task file as todoman wrote it
    QJsonObject m_listed; // todoman's listing of it then
    QString m_file; // its file in Tidemark's tree
    AnyReminder m_reminder; // as Tidemark first read it
};

TEST_F(CalDavRoundTripTest, aTodomanTaskReachesTidemarkAndItsSnoozeReachesTheServerAndTheOtherTree)
{
    ASSERT_NO_FATAL_FAILURE(bringTaskToTidemark());

    // Its notification is scheduled and shows at its due time, where the user picks
    // "Snooze 15 Minutes".
    ASSERT_TRUE(waitUntil(
        [&] { return pendingNotifications() == std::vector<std::string> { m_reminder.id }; }));
    const QByteArray before = readFile(m_file);
    m_wallClock->setNow(at(9, 0));
    std::optional<FakeNotificationServer::NotifyCall> shown;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& call : m_server->notifyCalls()) {
            if (call.body == "Buy milk")
                shown = call;
        }
        return shown.has_value();
    }));
    // The actions come as pairs of key and label.
    const qsizetype label = shown->actions.indexOf("Snooze 15 Minutes");
    ASSERT_GT(label, 0) << shown->actions.join(", ").toStdString();
    m_server->invokeAction(shown->id, shown->actions[label - 1]);

    // Tidemark writes the new due time, 15 minutes and a second after the click, into its
    // file, and reads it back into its list.
    const Date snoozed = at(9, 15, 1);
    ASSERT_TRUE(waitUntil([&] { return reminderDue(snoozed); }));
    const QByteArray written = readFile(m_file);
    EXPECT_EQ(epochSeconds(dueOf(written)), epochSeconds(snoozed));
    EXPECT_EQ(linesADueChangeKeeps(written), linesADueChangeKeeps(before));

    // Up to the server and down into the second tree: the new due time, and every other
    // property as todoman wrote it.
    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    const QByteArray onServer = serverCalendar();
    EXPECT_EQ(epochSeconds(dueOf(onServer)), epochSeconds(snoozed));
    EXPECT_EQ(inAnyOrder(linesADueChangeKeeps(onServer)), inAnyOrder(linesADueChangeKeeps(m_made)));
    const QString secondFile = onlyTaskFile(secondList());
    ASSERT_FALSE(secondFile.isEmpty());
    const QByteArray arrived = readFile(secondFile);
    EXPECT_EQ(epochSeconds(dueOf(arrived)), epochSeconds(snoozed));
    EXPECT_EQ(inAnyOrder(linesADueChangeKeeps(arrived)), inAnyOrder(linesADueChangeKeeps(m_made)));

    const QJsonArray listed = todomanTasks();
    ASSERT_EQ(listed.size(), 1);
    QJsonObject expected = m_listed;
    expected["due"] = epochSeconds(snoozed);
    EXPECT_EQ(listing(listed[0].toObject()), listing(expected));
}

// Waits for two changes being made to the service elsewhere: an update writes only the
// fields the user changed, and a write keeps the file's mode. Until both are in, the checks
// of the written file, of the title in the second tree and of the title Tidemark shows fail.
TEST_F(CalDavRoundTripTest, aSnoozeRightAfterASyncKeepsTheTitleChangedElsewhereAndTheFileMode)
{
    ASSERT_NO_FATAL_FAILURE(bringTaskToTidemark());
    // vdirsyncer, like todoman, writes files only their owner may read.
    ASSERT_EQ(modeOf(m_file), 0600);

    // While Tidemark runs, the title is changed in the second tree and synced through the
    // server into Tidemark's.
    const QString secondFile = onlyTaskFile(secondList());
    ASSERT_FALSE(secondFile.isEmpty());
    QByteArray edited = readFile(secondFile);
    ASSERT_TRUE(contentLines(edited).contains("SUMMARY:Buy milk"));
    edited.replace("SUMMARY:Buy milk", "SUMMARY:Buy oat milk");
    ASSERT_NO_FATAL_FAILURE(replaceFile(secondFile, edited));
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    const QByteArray fetched = readFile(m_file);
    ASSERT_TRUE(contentLines(fetched).contains("SUMMARY:Buy oat milk"));

    // The user snoozes the notification at once: Tidemark has not read the change yet, so
    // the snooze starts from the copy it read before.
    ASSERT_TRUE(onlyReminder() == m_reminder) << "Tidemark read the change before the snooze";
    dispatch(
        notificationResponse(UserNotificationReminderActionIdentifier::snooze15Min, m_reminder.id));
    const Date snoozed = at(8, 15, 1);
    ASSERT_TRUE(waitUntil([&] { return reminderDue(snoozed); }));

    // Only the due time is written: the new title stays, and the file stays the owner's.
    const QByteArray written = readFile(m_file);
    EXPECT_EQ(epochSeconds(dueOf(written)), epochSeconds(snoozed));
    EXPECT_EQ(linesADueChangeKeeps(written), linesADueChangeKeeps(fetched))
        << "the snooze wrote back fields the user did not change";
    EXPECT_EQ(modeOf(m_file), 0600) << "the write did not keep the file's mode";

    // Both changes reach the server and the second tree, and Tidemark shows both.
    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    const QString synced = onlyTaskFile(secondList());
    ASSERT_FALSE(synced.isEmpty());
    const QByteArray arrived = readFile(synced);
    EXPECT_EQ(epochSeconds(dueOf(arrived)), epochSeconds(snoozed));
    EXPECT_EQ(inAnyOrder(linesADueChangeKeeps(arrived)), inAnyOrder(linesADueChangeKeeps(edited)));
    const QJsonArray listed = todomanTasks();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].toObject()["summary"].toString().toStdString(), "Buy oat milk");
    EXPECT_EQ(listed[0].toObject()["due"].toInteger(), epochSeconds(snoozed));
    EXPECT_TRUE(waitUntil([&] {
        const auto reminder = onlyReminder();
        return reminder && reminder->title == "Buy oat milk" && dueDate(*reminder) == snoozed;
    })) << "Tidemark shows \""
        << onlyReminder().value_or(AnyReminder {}).title << "\"";
}

// The content lines of a text but those a new revision renews (DTSTAMP, LAST-MODIFIED,
// SEQUENCE).
QStringList linesOtherThanRevision(const QByteArray& text)
{
    QStringList lines;
    for (const QString& line : contentLines(text)) {
        if (!line.startsWith("DTSTAMP:") && !line.startsWith("LAST-MODIFIED:")
            && !line.startsWith("SEQUENCE:"))
            lines << line;
    }
    return lines;
}

// The lines of a text's task with that UID (unfolded), or none.
QStringList taskLines(const QByteArray& text, const QString& uid)
{
    const QStringList lines = contentLines(text);
    return lines.contains("UID:" + uid) ? lines : QStringList();
}

// A phone's weekly series in progress, with its own alarm 15 minutes before the due time,
// reaches Tidemark through the server. Archived there, it goes on to its next occurrence on
// every device: the phone's alarm whole and moved with it, the occurrence open with no
// progress, the one done as it was done. Undone, every device has it back as the phone wrote
// it, and the occurrence done is gone.
TEST_F(CalDavRoundTripTest, aPhonesSeriesGoesOnWithItsAlarmOnEveryDeviceAndComesBackOnUndo)
{
    const QByteArray phone
        = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Apple Inc.//iOS 18.1//EN\r\n"
          "BEGIN:VTODO\r\nCREATED:20291201T090000Z\r\nDTSTAMP:20291201T090000Z\r\n"
          "DTSTART:20300102T070000Z\r\nDUE:20300102T070000Z\r\nRRULE:FREQ=WEEKLY\r\n"
          "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\nSUMMARY:Read a chapter\r\n"
          "UID:7C1A-READ\r\nBEGIN:VALARM\r\nUID:7C1A-ALARM\r\nX-WR-ALARMUID:7C1A-ALARM\r\n"
          "ACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\n"
          "TRIGGER;VALUE=DATE-TIME:20300102T064500Z\r\nEND:VALARM\r\nEND:VTODO\r\n"
          "END:VCALENDAR\r\n";
    {
        QFile file(secondList() + "/7C1A-READ.ics");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(phone), phone.size());
    }
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    const QString file = onlyTaskFile(tidemarkList());
    ASSERT_FALSE(file.isEmpty());
    const QByteArray arrived = readFile(file);
    ASSERT_NO_FATAL_FAILURE(startTidemark());
    ASSERT_TRUE(waitUntil([&] { return onlyReminder().has_value(); }));
    auto undo = std::make_shared<UndoManager>();
    m_reminders->setUndoManager(undo);

    // Archived from the popover, an hour after its due time.
    const AnyReminder series = *onlyReminder();
    EXPECT_EQ(series.repetition, ReminderRepetition::series);
    AnyReminder archived = series;
    setCompletionDate(archived, at(8, 0));
    dispatch(actions::itemsAction(RemindersItemsAction::update(
        RemindersItemsAction::UpdateAction::submit(ReminderSet(std::set { archived })))));
    const Date next = at(7, 0) + std::chrono::days(7);
    ASSERT_TRUE(waitUntil([&] { return QDir(tidemarkList()).entryList({ "*.ics" }).size() == 2; }));
    EXPECT_EQ(epochSeconds(dueOf(readFile(file))), epochSeconds(next));

    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    QStringList onPhone;
    for (const QString& name : QDir(secondList()).entryList({ "*.ics" })) {
        if (const QStringList lines = taskLines(readFile(secondList() + "/" + name), "7C1A-READ");
            !lines.isEmpty())
            onPhone = lines;
    }
    for (const char* kept : { "UID:7C1A-ALARM", "X-WR-ALARMUID:7C1A-ALARM", "DESCRIPTION:Reminder",
             "TRIGGER;VALUE=DATE-TIME:20300109T064500Z", "DUE:20300109T070000Z" })
        EXPECT_TRUE(onPhone.contains(kept)) << kept << "\n" << onPhone.join("\n").toStdString();
    EXPECT_FALSE(onPhone.contains("PERCENT-COMPLETE:40")) << onPhone.join("\n").toStdString();
    const QJsonArray open = todomanTasks();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].toObject()["summary"].toString(), "Read a chapter");
    EXPECT_EQ(open[0].toObject()["due"].toInteger(), epochSeconds(next));
    EXPECT_EQ(open[0].toObject()["percent"].toInt(), 0);
    const QJsonArray done
        = QJsonDocument::fromJson(todoman({ "--porcelain", "list", "--status", "COMPLETED" }))
              .array();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].toObject()["percent"].toInt(), 100);

    // Undone: the file as it came from the server, as a new revision, and on the phone as the
    // phone wrote it.
    ASSERT_TRUE(waitUntil([&] { return undo->canUndo(); }));
    undo->closeEventGroup();
    undo->undo();
    EXPECT_EQ(linesOtherThanRevision(readFile(file)), linesOtherThanRevision(arrived));
    EXPECT_EQ(QDir(tidemarkList()).entryList({ "*.ics" }).size(), 1);
    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    const QString phoneFile = onlyTaskFile(secondList());
    ASSERT_FALSE(phoneFile.isEmpty());
    EXPECT_EQ(inAnyOrder(linesADueChangeKeeps(readFile(phoneFile))),
        inAnyOrder(linesADueChangeKeeps(phone)));
    EXPECT_TRUE(
        contentLines(readFile(phoneFile)).contains("TRIGGER;VALUE=DATE-TIME:20300102T064500Z"));
    const QJsonArray back = todomanTasks();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].toObject()["due"].toInteger(), epochSeconds(at(7, 0)));
    EXPECT_EQ(back[0].toObject()["percent"].toInt(), 40);
}

// A daily series as iOS writes it, due at 07:00 UTC from 2 January 2030 on, with its alarm 15
// minutes before (a UID of its own, a fixed time), at its fourth revision.
const QByteArray dailyPhoneSeries
    = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Apple Inc.//iOS 18.1//EN\r\n"
      "BEGIN:VTODO\r\nCREATED:20291201T090000Z\r\nDTSTAMP:20291201T090000Z\r\n"
      "DTSTART:20300102T070000Z\r\nDUE:20300102T070000Z\r\nRRULE:FREQ=DAILY\r\n"
      "SEQUENCE:3\r\nSTATUS:NEEDS-ACTION\r\nSUMMARY:Take the pills\r\nUID:7C1A-PILLS\r\n"
      "BEGIN:VALARM\r\nUID:7C1A-ALARM\r\nX-WR-ALARMUID:7C1A-ALARM\r\nACTION:DISPLAY\r\n"
      "DESCRIPTION:Reminder\r\nTRIGGER;VALUE=DATE-TIME:20300102T064500Z\r\nEND:VALARM\r\n"
      "END:VTODO\r\nEND:VCALENDAR\r\n";

class CalDavUndoTest : public CalDavRoundTripTest {
protected:
    // The file of a folder that holds the task with that UID; empty where none does.
    static QString fileWithTask(const QString& folder, const QString& uid)
    {
        for (const QString& name : QDir(folder).entryList({ "*.ics" })) {
            if (!taskLines(readFile(folder + "/" + name), uid).isEmpty())
                return folder + "/" + name;
        }
        return {};
    }

    // The phone's daily series reaches Tidemark through the server and is completed from the
    // popover; the completion reaches the server and the second tree.
    void completeThePhonesSeries()
    {
        {
            QFile file(secondList() + "/7C1A-PILLS.ics");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(dailyPhoneSeries), dailyPhoneSeries.size());
        }
        ASSERT_NO_FATAL_FAILURE(sync("second"));
        ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
        m_series = onlyTaskFile(tidemarkList());
        ASSERT_FALSE(m_series.isEmpty());
        ASSERT_NO_FATAL_FAILURE(startTidemark());
        ASSERT_TRUE(waitUntil([&] { return onlyReminder().has_value(); }));
        m_undo = std::make_shared<UndoManager>();
        dispatch(AppAction::UndoManager { UndoManagerAction::SetManager { m_undo } });

        AnyReminder archived = *onlyReminder();
        ASSERT_EQ(archived.repetition, ReminderRepetition::series);
        setCompletionDate(archived, at(8, 0));
        dispatch(actions::itemsAction(RemindersItemsAction::update(
            RemindersItemsAction::UpdateAction::submit(ReminderSet(std::set { archived })))));
        ASSERT_TRUE(waitUntil([&] {
            return QDir(tidemarkList()).entryList({ "*.ics" }).size() == 2 && m_undo->canUndo();
        }));
        m_undo->closeEventGroup();
        ASSERT_EQ(
            epochSeconds(dueOf(readFile(m_series))), epochSeconds(at(7, 0) + std::chrono::days(1)));
        ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
        ASSERT_NO_FATAL_FAILURE(sync("second"));
        m_onPhone = fileWithTask(secondList(), "7C1A-PILLS");
        ASSERT_FALSE(m_onPhone.isEmpty());
        ASSERT_EQ(QDir(secondList()).entryList({ "*.ics" }).size(), 2);
    }

    void undo()
    {
        dispatch(AppAction::UndoManager { UndoManagerAction::Undo {} });
        drainMainQueue();
    }

    QString m_series; // the series' file in Tidemark's tree
    QString m_onPhone; // and in the second tree
    std::shared_ptr<UndoManager> m_undo;
};

// The phone adds a second alarm (its own UID, a new revision) to the series Tidemark completed,
// and the change comes down; Ctrl+Z: the series is back at its first occurrence on every device,
// with the phone's new alarm and its own first alarm back at its time; the occurrence done is
// gone; the revision goes on up from the phone's.
TEST_F(CalDavUndoTest, anAlarmThePhoneAddedSinceStaysThroughTheUndoOnEveryDevice)
{
    ASSERT_NO_FATAL_FAILURE(completeThePhonesSeries());
    QByteArray phone = readFile(m_onPhone);
    ASSERT_TRUE(phone.contains("SEQUENCE:4")) << phone.toStdString();
    phone.replace("SEQUENCE:4", "SEQUENCE:5");
    phone.replace("END:VTODO",
        "BEGIN:VALARM\r\nUID:7C1A-ALARM-2\r\nX-WR-ALARMUID:7C1A-ALARM-2\r\n"
        "ACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT1H\r\nEND:VALARM\r\nEND:VTODO");
    ASSERT_NO_FATAL_FAILURE(replaceFile(m_onPhone, phone));
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    ASSERT_TRUE(contentLines(readFile(m_series)).contains("UID:7C1A-ALARM-2"));

    undo();
    EXPECT_FALSE(state().view.undoRefusal.has_value());
    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    for (const QString& file : { m_series, fileWithTask(secondList(), "7C1A-PILLS") }) {
        SCOPED_TRACE(file.toStdString());
        const QStringList lines = contentLines(readFile(file));
        for (const char* line : { "DUE:20300102T070000Z", "DTSTART:20300102T070000Z",
                 "UID:7C1A-ALARM", "TRIGGER;VALUE=DATE-TIME:20300102T064500Z", "UID:7C1A-ALARM-2",
                 "X-WR-ALARMUID:7C1A-ALARM-2", "TRIGGER:-PT1H", "SEQUENCE:6" })
            EXPECT_TRUE(lines.contains(line)) << line << "\n" << lines.join("\n").toStdString();
    }
    EXPECT_EQ(QDir(tidemarkList()).entryList({ "*.ics" }).size(), 1);
    EXPECT_EQ(QDir(secondList()).entryList({ "*.ics" }).size(), 1);
    const QJsonArray open = todomanTasks();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].toObject()["due"].toInteger(), epochSeconds(at(7, 0)));
}

// On the second device todoman completes the series (it ends the series and starts a new one
// under a new UID) after Tidemark completed its occurrence; Ctrl+Z: the ended series stays
// ended on every device, todoman lists one open series, and Tidemark says what was not undone.
TEST_F(CalDavUndoTest, aSeriesTodomanCompletedSinceStaysCompletedAndTheUndoSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(completeThePhonesSeries());
    const QJsonArray before = todomanTasks();
    ASSERT_EQ(before.size(), 1);
    todoman({ "done", QString::number(before[0].toObject()["id"].toInt()) });
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    const QByteArray ended = readFile(m_series);
    ASSERT_TRUE(contentLines(ended).contains("STATUS:COMPLETED")) << ended.toStdString();

    undo();
    ASSERT_TRUE(waitUntil([&] { return state().view.undoRefusal.has_value(); }));
    const UndoRefusal& refusal = *state().view.undoRefusal;
    ASSERT_EQ(refusal.reminders.size(), 1u);
    EXPECT_EQ(refusal.reminders[0].title, "Take the pills");
    EXPECT_EQ(refusal.reminders[0].error.message, reminderFailure::changedSince());
    EXPECT_EQ(readFile(m_series), ended);

    ASSERT_NO_FATAL_FAILURE(sync("tidemark"));
    ASSERT_NO_FATAL_FAILURE(sync("second"));
    const QJsonArray open = todomanTasks();
    ASSERT_EQ(open.size(), 1) << QJsonDocument(open).toJson().toStdString();
    EXPECT_EQ(open[0].toObject()["summary"].toString(), "Take the pills");
    EXPECT_TRUE(contentLines(readFile(fileWithTask(secondList(), "7C1A-PILLS")))
                    .contains("STATUS:COMPLETED"));
}

} // namespace
} // namespace tidemark::test

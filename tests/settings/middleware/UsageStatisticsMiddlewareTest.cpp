/*
 * Tests the usage statistics middleware against a temporary defaults suite, the stored settings, a
 * manual clock and a fake review page. Reminder creations that succeed are counted together with
 * the distinct days they fall on. Once the tests' thresholds are reached (40 creations over 7
 * days), a review banner is raised and the prompted version is recorded in the stored settings.
 * Most tests dispatch through a real AppStore and then call drainMainQueue so that the
 * middleware's follow-up actions land. The last test uses an AppTestStore, so that every action
 * the middleware answers with must be received explicitly.
 */
#include "MiddlewareTestSupport.hpp"

#include "settings/middleware/UsageStatisticsMiddleware.hpp"

namespace tidemark {
namespace {

using namespace test;

// Builds the action that a finished creation of one reminder sends: a success carrying the
// reminder, or a failure, so a test can show that only the success is counted.
AppAction created(bool succeeded)
{
    AnyReminder reminder { "R", std::nullopt, std::nullopt, "Tea", std::nullopt, std::nullopt };
    auto create = succeeded ? RemindersItemsAction::CreateAction::success({ reminder })
                            : RemindersItemsAction::CreateAction::failure(Error("disk full"));
    return actions::itemsAction(RemindersItemsAction::create(create));
}

// The review page the program was built with, and the desktop's browser: it records what it
// was asked to open and answers as the test says. An open the test did not expect fails it.
struct FakeReviewPage final : ReviewPageServicable {
    // A page is present by default so the banner can come; resetting it models a build without a
    // review page, and address() then returns nothing.
    std::optional<std::string> page = "https://review.test/tidemark?action=write-review";
    // When false, any open() call adds a test failure, but it still records the address and
    // answers.
    bool expectsOpen = false;
    bool opens = true;
    std::vector<std::string> opened;

    std::optional<std::string> address() const override { return page; }
    // Answers at once with a single value: nullopt when the page opened, otherwise noBrowser.
    rx::Publisher<std::optional<Error>> open(const std::string& address) override
    {
        if (!expectsOpen)
            ADD_FAILURE() << "opened " << address << " unasked";
        opened.push_back(address);
        return rx::Just<std::optional<Error>>(opens ? std::nullopt : std::optional(noBrowser));
    }

    static inline const Error noBrowser { "xdg-open ended with status 4",
        "The review page couldn't be opened. Check that a web browser is installed and chosen "
        "as the default in your desktop's settings, then try again." };
};

// Members are initialized in declaration order: statistics needs settings' folder, and store needs
// statistics, reviewPage and clock, so this order must be kept.
struct UsageFixture : testing::Test {
    StoredSettings settings;
    std::shared_ptr<UsageStatisticsService> statistics = std::make_shared<UsageStatisticsService>(
        UserDefaults::suite("stats", settings.folder.path()));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(testStart());
    std::shared_ptr<FakeReviewPage> reviewPage = std::make_shared<FakeReviewPage>();
    std::shared_ptr<AppStore> store = makeAppStore({ usageStatisticsMiddleware(
        statistics, settings.service, reviewPage, clock, testCalendar()) });

    // Creations enough for the banner: six a day, the 40th on the 7th day.
    void createFortyOnSevenDays()
    {
        // The count stops the loop at 40: days 0 to 5 give 36 creations and day 6 gives 4 more.
        int count = 0;
        for (int day = 0; day < 7; ++day) {
            // Each day starts 8 hours past that day's start, and creations are one minute apart,
            // so they stay on one calendar day and each loop day is a new one.
            clock->set(dateByAdding(testStart(), day * 86400.0 + 8 * 3600));
            for (int i = 0; i < 6 && count < 40; ++i, ++count) {
                store->dispatch(created(true));
                clock->advance(60);
            }
        }
        // Runs the work the middleware queued, such as presenting the banner.
        drainMainQueue();
    }

    bool bannerShown() const
    {
        return store->state().view.popover.presentedNotification.contains(
            PopoverNotification::review);
    }
};

TEST_F(UsageFixture, countsCreationsThatSucceededOnly)
{
    AnyReminder reminder { "R", std::nullopt, std::nullopt, "Tea", std::nullopt, std::nullopt };
    // A submitted creation, a failed one and a read are all left uncounted, so the statistics
    // still equal a default UsageStatistics.
    store->dispatch(actions::itemsAction(
        RemindersItemsAction::create(RemindersItemsAction::CreateAction::submit({ reminder }))));
    store->dispatch(created(false));
    store->dispatch(actions::itemsAction(
        RemindersItemsAction::read(RemindersItemsAction::ReadAction::success({ reminder }))));
    EXPECT_EQ(statistics->data(), UsageStatistics {});

    store->dispatch(created(true));
    EXPECT_EQ(statistics->data().reminders.createdCount, 1);
    EXPECT_EQ(statistics->data().date.differentDaysCount, 1);
    // A single creation below the thresholds queues nothing on the main queue.
    EXPECT_EQ(drainMainQueue(), 0u);
}

TEST_F(UsageFixture, theBannerComesOnceAfterFortyCreationsOnSevenDays)
{
    // Six creations a day: the 40th falls on the 7th day.
    int count = 0;
    for (int day = 0; day < 7; ++day) {
        clock->set(dateByAdding(testStart(), day * 86400.0 + 8 * 3600));
        // Stopping at 39 gives 36 creations on days 0 to 5 and 3 on day 6: all 7 days are reached,
        // but the count is one short.
        for (int i = 0; i < 6 && count < 39; ++i, ++count) {
            store->dispatch(created(true));
            clock->advance(60);
        }
    }
    drainMainQueue();
    EXPECT_EQ(statistics->data().reminders.createdCount, 39);
    EXPECT_EQ(statistics->data().date.differentDaysCount, 7);
    EXPECT_FALSE(bannerShown()) << "39 creations are not enough";

    // The clock is still on day 6, so this 40th creation meets both thresholds at once.
    store->dispatch(created(true));
    drainMainQueue();
    EXPECT_TRUE(bannerShown());
    // The prompted version is saved, which is what keeps the banner from coming a second time.
    EXPECT_EQ(settings.stored()["review"]["lastVersionPrompted"], "1.2.5");

    // The banner is removed and a 41st creation follows; because the version was already prompted,
    // nothing is queued.
    store->dispatch(actions::viewAction(ViewAction::Popover { PopoverAction::PresentedNotification {
        PresentedNotificationAction::Remove { PopoverNotification::review } } }));
    store->dispatch(created(true));
    EXPECT_EQ(drainMainQueue(), 0u);
    EXPECT_FALSE(bannerShown()) << "shown once for the stored settings";
    EXPECT_EQ(statistics->data().reminders.createdCount, 41);
}

TEST_F(UsageFixture, withoutAReviewPageTheBannerNeverComesAndNoPromptIsRecorded)
{
    // Without a page the middleware must neither raise the banner nor record a prompt.
    reviewPage->page.reset();
    createFortyOnSevenDays();
    EXPECT_EQ(statistics->data().reminders.createdCount, 40) << "use is still counted";
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(settings.service->data().review.lastVersionPrompted)
        << "a later build with a review page may still ask";

    // The same counts with a page: the next creation raises it.
    reviewPage->page = "https://review.test/tidemark";
    // The counts already meet the thresholds, so this one creation, now with a page present,
    // raises the banner.
    store->dispatch(created(true));
    drainMainQueue();
    EXPECT_TRUE(bannerShown());
}

// The page opens when asked, and what came of it is answered where it was asked (the popover,
// or the settings' button): a failure shows there; the banner goes once the page has opened.
TEST_F(UsageFixture, theReviewPageOpensWhenAskedAndItsBannerGoesOnceItHas)
{
    using Origin = ReviewPageOrigin;
    const AppAction removeBanner
        = actions::viewAction(ViewAction::Popover { PopoverAction::PresentedNotification {
            PresentedNotificationAction::Remove { PopoverNotification::review } } });
    // Each case gives the origin of the request, whether a page exists and opens, where the
    // outcome is answered, and whether the banner is removed.
    const struct {
        const char* name;
        Origin origin;
        std::optional<std::string> page;
        bool opens;
        // Where its outcome is answered; none where nothing was opened.
        std::optional<OpeningPlace> answeredAt;
        // The banner goes (the middleware answers with its removal).
        bool bannerGoes;
    } cases[] = {
        { "the banner, the page opened", Origin::popoverBanner, "https://review.test/a", true,
            OpeningPlace::popover, true },
        { "the banner, nothing could open it", Origin::popoverBanner, "https://review.test/a",
            false, OpeningPlace::popover, false },
        { "the banner, a program without a page", Origin::popoverBanner, std::nullopt, true,
            std::nullopt, false },
        { "the settings' button, the page opened", Origin::settings, "https://review.test/a", true,
            OpeningPlace::settingsReview, false },
        { "the settings' button, nothing could open it", Origin::settings, "https://review.test/a",
            false, OpeningPlace::settingsReview, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = std::make_shared<FakeReviewPage>();
        page->page = c.page;
        page->opens = c.opens;
        // An open is expected only when there is a page, so a build without a page fails the case
        // if the middleware tries to open anything.
        page->expectsOpen = c.page.has_value();
        // The banner is already shown, so its removal is visible as a state change.
        AppState shown = AppState::initial(testStart(), testCalendar());
        shown.view.popover.presentedNotification = { PopoverNotification::review };
        // Every case shares one statistics service, so the final check covers all of them.
        AppTestStore test(shown, rootReducer(clock),
            { usageStatisticsMiddleware(
                statistics, settings.service, page, clock, testCalendar()) });

        test.send(actions::viewAction(ViewAction::OpenReviewPage { c.origin }));
        EXPECT_EQ(page->opened,
            c.page ? std::vector<std::string> { *c.page } : std::vector<std::string> {});
        if (c.answeredAt) {
            const std::optional<Error> outcome
                = c.opens ? std::nullopt : std::optional(FakeReviewPage::noBrowser);
            test.receive(
                actions::viewAction(ViewAction::OpeningAnswered { *c.answeredAt, outcome }),
                [&](AppState& s) {
                    // Only a failure changes state, and it is stored under the place where it was
                    // asked; a success answers without any state change.
                    if (outcome)
                        s.view.openingFailures[*c.answeredAt] = *outcome;
                });
        }
        if (c.bannerGoes) {
            test.receive(
                removeBanner, [](AppState& s) { s.view.popover.presentedNotification.clear(); });
        }
        test.finish();
    }
    // Opening the review page is not counted as use, whatever its outcome.
    EXPECT_EQ(statistics->data(), UsageStatistics {}) << "asking for the page is no use counted";
}

} // namespace
} // namespace tidemark

/*
 * Counts successful reminder creations and saves the statistics. When `shouldPromptForReview`
 * allows it, it records the current version as prompted and inserts the review banner into the
 * popover. A request to open the review page goes through `openingReviewPage`. That function turns
 * each outcome the page's opener emits into an `OpeningAnswered` action at the place of the
 * request. For the banner, it also removes the banner once `popoverBannerGoesAfterAcceptance`
 * agrees.
 */
#include "settings/middleware/UsageStatisticsMiddleware.hpp"

#include "menubar/PopoverBanners.hpp"
#include "platform/foundation/AppInfo.hpp"

namespace tidemark {

namespace {

AppAction presentedNotification(PresentedNotificationAction action)
{
    return actions::viewAction(
        ViewAction::Popover { PopoverAction::PresentedNotification { std::move(action) } });
}

rx::Publisher<AppAction> openingReviewPage(
    ReviewPageServicable& reviewPage, ReviewPageOrigin origin)
{
    // Without an address nothing is opened and no answer is sent.
    const std::optional<std::string> address = reviewPage.address();
    if (!address)
        return rx::Empty<AppAction>();
    // Any origin other than settings answers at the popover.
    const OpeningPlace place = origin == ReviewPageOrigin::settings ? OpeningPlace::settingsReview
                                                                    : OpeningPlace::popover;
    // `open` is called here, before anyone subscribes; each subscription only follows these
    // outcomes.
    auto outcomes = reviewPage.open(*address);
    return rx::Publisher<AppAction>(
        [outcomes, origin, place, address](rx::Subscriber<AppAction> subscriber) {
            // One flag per subscription, shared by all its outcome callbacks, so `Remove` goes out
            // at most once even if the opener emits again.
            auto removed = std::make_shared<bool>(false);
            return outcomes.subscribe(
                { [origin, place, address, removed, receive = subscriber.receive](
                      const std::optional<Error>& outcome) {
                     // Every outcome is answered, so a failure arriving after a success still
                     // shows at `place`.
                     receive(actions::viewAction(ViewAction::OpeningAnswered { place, outcome }));
                     // The banner goes once the page has opened.
                     if (origin == ReviewPageOrigin::popoverBanner && !*removed
                         && popoverBannerGoesAfterAcceptance(address, !outcome)) {
                         *removed = true;
                         receive(presentedNotification(
                             PresentedNotificationAction::Remove { PopoverNotification::review }));
                     }
                 },
                    std::move(subscriber.complete) });
        });
}

} // namespace

AppMiddleware usageStatisticsMiddleware(std::shared_ptr<UsageStatisticsService> statistics,
    std::shared_ptr<UserSettingsServicable> settings,
    std::shared_ptr<ReviewPageServicable> reviewPage, std::shared_ptr<const Clock> clock,
    Calendar calendar)
{
    return
        [=](const AppState&, const AppAction& action) -> std::optional<rx::Publisher<AppAction>> {
            if (const auto* open = caseAt<AppAction::View, ViewAction::OpenReviewPage>(action))
                return openingReviewPage(*reviewPage, open->origin);

            auto items = caseAt<AppAction::RemindersStore, RemindersStoreAction::Items>(action);
            auto create = items ? items->action.asCreate() : nullptr;
            // Counted when the creation succeeded: a request that failed created nothing.
            if (!create || !create->successValue())
                return rx::Empty<AppAction>();

            // Counting and saving happen before the banner checks, so creations count even where
            // no banner can be shown; a failed save is ignored.
            auto counted = recordingCreation(statistics->data(), clock->now(), calendar);
            (void)statistics->save(counted);

            // A banner that opens nothing when accepted is not shown.
            if (!reviewPage->address())
                return rx::Empty<AppAction>();
            auto stored = settings->data();
            // The prompt check sees the counts just recorded and the last version already
            // prompted.
            if (!shouldPromptForReview(statistics->data(), stored.review.lastVersionPrompted))
                return rx::Empty<AppAction>();
            // Without a version the banner would come back at every creation.
            stored.review.lastVersionPrompted
                = AppInfo::shortVersion().value_or(AppInfo::buildVersion());
            (void)settings->save(stored);
            // The banner is inserted only on the creation that first passes the check for this
            // version.
            return rx::Just<AppAction>(presentedNotification(
                PresentedNotificationAction::Insert { PopoverNotification::review }));
        };
}

} // namespace tidemark

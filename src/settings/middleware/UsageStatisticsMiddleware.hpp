#pragma once

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "settings/ReviewPageServicable.hpp"
#include "settings/UsageStatistics.hpp"
#include "settings/middleware/UserSettingsMiddleware.hpp"

#include <memory>

namespace tidemark {

// Counts every reminder creation that succeeded and the days on which they happened, and
// once both counts are high enough shows the review banner, once for the stored settings. A
// program without a review page never shows it (and records no prompt).
//
// Opens the review page when the banner or the settings' button asks for it, through
// `reviewPage`, and answers with what came of it at the place it was asked for (a failure, told
// however late the page's opener ends with it, shows there); once it has opened, the banner
// goes. Where it could not be opened (the service logs why), or there is no page, the banner
// stays for the user to try again.
AppMiddleware usageStatisticsMiddleware(std::shared_ptr<UsageStatisticsService> statistics,
    std::shared_ptr<UserSettingsServicable> settings,
    std::shared_ptr<ReviewPageServicable> reviewPage,
    std::shared_ptr<const Clock> clock = Clock::system(),
    Calendar calendar = Calendar::autoupdatingCurrent());

} // namespace tidemark

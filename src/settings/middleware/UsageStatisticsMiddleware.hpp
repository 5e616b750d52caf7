#pragma once

#include "platform/foundation/Calendar.hpp"
#include "platform/foundation/Clock.hpp"
#include "settings/UsageStatistics.hpp"
#include "settings/middleware/UserSettingsMiddleware.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tidemark {

// The page where the user can review the application; none when it has none.
using ReviewAddress = std::function<std::optional<std::string>()>;

// Counts every reminder creation that succeeded and the days on which they happened, and
// once both counts are high enough shows the review banner, once for the stored settings. A
// program without a review page never shows it (and records no prompt).
AppMiddleware usageStatisticsMiddleware(
    std::shared_ptr<UsageStatisticsService> statistics,
    std::shared_ptr<UserSettingsServicable> settings,
    std::shared_ptr<const Clock> clock = Clock::system(),
    Calendar calendar = Calendar::autoupdatingCurrent(),
    ReviewAddress reviewAddress = [] { return writeReviewUrl(); });

} // namespace tidemark

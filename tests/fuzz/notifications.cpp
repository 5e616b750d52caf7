// The notification centre's kept files (pending requests and the user's answer), as a
// start finds them: the bytes are read as each of the two files, first by the decoders
// (as notifications_format checks them, in memory), then by a centre starting over them:
// the slower second line. Nothing may throw or crash; every request that is
// read meets the rules for adding one; what is read is written and read back the same; a
// file that cannot be read is moved out of the way.

#include "FuzzCheck.hpp"
#include "NotificationFileChecks.hpp"
#include "QuietLogs.hpp"

#include "platform/foundation/UserDefaults.hpp"
#include "platform/logging/LogSystem.hpp"
#include "platform/usernotifications/NotificationCoding.hpp"
#include "platform/usernotifications/StateFile.hpp"
#include "platform/usernotifications/UNUserNotificationCenter.hpp"
#include "platform/usernotifications/WallClock.hpp"

#include <QCoreApplication>
#include <QDBusConnection>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace tidemark;

namespace {

const Date& now = fuzz::notificationsNow;

std::string describe(const UNNotificationRequest& request)
{
    return StateFile::serialize(encodePendingRequest(request, now));
}

void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A centre starting over the bytes as both of its files, then given a request whose
// identifier and texts are the bytes themselves.
void checkCentre(std::string_view bytes)
{
    const std::filesystem::path folder = fuzz::scratchFolder();
    const auto pendingPath = folder / "notifications-pending.json";
    writeFile(pendingPath, bytes);
    writeFile(folder / "notifications-authorization.json", bytes);
    std::optional<std::string> added;
    {
        UNUserNotificationCenter::Configuration configuration;
        configuration.stateDirectory = QString::fromStdString(folder.string());
        configuration.clock = std::make_shared<ManualWallClock>(now);
        // A connection that never connects: no session bus is asked anything.
        configuration.connection = QDBusConnection(QStringLiteral("tidemark-fuzz-no-bus"));
        UNUserNotificationCenter centre(std::move(configuration));
        std::vector<UNNotificationRequest> pending;
        centre.getPendingNotificationRequests(
            [&](std::vector<UNNotificationRequest> requests) { pending = std::move(requests); });
        for (const auto& request : pending)
            FUZZ_CHECK_THAT(!requestProblem(request), describe(request));

        // Without a prompt the centre grants, unless the kept answer says no.
        centre.requestAuthorization(UNAuthorizationOptions::alert, [](bool, auto) {});
        const UNNotificationRequest request = fuzz::requestOfBytes(bytes);
        centre.addNotificationRequest(request, [&](std::optional<UNError> error) {
            if (!error)
                added = request.identifier;
        });
        centre.flush();
    }
    // The pending file is readable now, or out of the way.
    if (std::filesystem::exists(pendingPath)) {
        const auto loaded = StateFile(pendingPath.string()).load();
        FUZZ_CHECK_THAT(loaded.document.has_value(), loaded.problem);
        const auto decoded = decodePendingDocument(*loaded.document);
        FUZZ_CHECK(!decoded.unreadable);
        if (added) {
            // Written by the centre now, with the request under its identifier made valid
            // UTF-8.
            FUZZ_CHECK(decoded.dropped.empty());
            const auto identifier = validUtf8(*added);
            bool found = false;
            for (const auto& stored : decoded.requests)
                found = found || stored.request.identifier == identifier;
            FUZZ_CHECK_THAT(found, StateFile::serialize(*loaded.document));
        }
    } else {
        FUZZ_CHECK(!added);
    }
    fuzz::clearScratch();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_notifications";
    static char* argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::text(data, size);
    fuzz::checkNotificationFiles(input);
    checkCentre(input);
    return 0;
}

// The notification centre's kept files (pending requests and the user's answer) in their
// format alone, in memory: the bytes are read as each of the two files. Nothing may throw
// or crash; every request that is read meets the rules for adding one; what is read is
// written and read back the same, also with a request made of the bytes added. The fast
// first line; `notifications` then starts a centre over files on disk.

#include "FuzzCheck.hpp"
#include "NotificationFileChecks.hpp"

using namespace tidemark;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::checkNotificationFiles(fuzz::text(data, size));
    return 0;
}

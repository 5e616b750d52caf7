// A task file as another program may have written it, in the file format alone and in
// memory: parsing never throws or crashes, and a task that is read (one per input, which
// one the input says) can have its title changed and can be removed, the result reading
// back under the same UIDs with the new title (or without the task). The writer may refuse
// a change only for a file the reader found something wrong in; the quick reader, where it
// reads a file at all, reads it as libical's parser does. The fast first line; `ics` then
// goes through the event store, changing each of a file's first tasks.

#include "FuzzCheck.hpp"
#include "IcsFileChecks.hpp"

using namespace tidemark;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::checkTitleReadsBack();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::checkIcsFile(fuzz::text(data, size), fuzz::IcsTasks::one);
    return 0;
}

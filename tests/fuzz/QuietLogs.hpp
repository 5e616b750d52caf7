#pragma once

#include "platform/logging/LogSystem.hpp"

namespace tidemark::fuzz {

// Hostile inputs make the code under test log what it skips or cannot read; that is expected,
// and on standard error it would drown libFuzzer's own report.
inline void quietLogs()
{
    LoggingConfiguration quiet;
    quiet.writesToStandardError = false;
    LogSystem::shared()->configure(quiet);
}

} // namespace tidemark::fuzz

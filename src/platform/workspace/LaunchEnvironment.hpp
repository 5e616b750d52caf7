#pragma once

#include <string>
#include <vector>

namespace tidemark {

// The environment the session gave the program as it started, before the program changed any
// of it for itself (the windowing platform it runs on, say): what every program it starts gets,
// so that the desktop's settings, the mail program and the browser run as the session runs
// them. Remembered once, at the entry point, before anything sets a variable; a program that
// never remembers it passes on its current environment.
void rememberLaunchEnvironment();

// The environment for a program started now, NAME=value entries as execve takes them: the one
// remembered at the start, else the current one; either way without the variables that meant
// this program's own start alone (its startup notification's identifier, its activation token),
// which a program given them would take for its own and end the desktop's wait for this one.
std::vector<std::string> launchEnvironment();

// The entries of `environment` (NAME=value) that a program started by this one gets.
std::vector<std::string> environmentPassedOn(const std::vector<std::string>& environment);

} // namespace tidemark

#pragma once

#include <string>
#include <vector>

namespace tidemark {

// What the arguments the program was started with ask of it. Help and the version are
// answered before anything else happens: no display is opened, no log or store is made, and
// a running instance is not asked to show itself.
struct CommandLineAnswer {
    enum class Kind {
        start, // run the program
        print, // write `text` to the standard output and end with status 0
        refuse, // write `text` to the standard error and end with status 2
    };
    Kind kind = Kind::start;
    std::string text;
};

// `arguments` as main's argv, the program's own path first. Besides the program's own
// options, Qt's (-platform, -display, -session …) are let through to Qt: a session manager
// restores the program with -session.
CommandLineAnswer answerCommandLine(const std::vector<std::string>& arguments);

} // namespace tidemark

#include "support/X11Case.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

extern char** environ;

namespace tidemark::test {
namespace {

using Clock = std::chrono::steady_clock;

// Marks a copy of the program started for one case: it runs the case itself, or fails.
constexpr const char* childMark = "TIDEMARK_X11_CASE";

// Reads `fd` until it closes, `enough` says the text read will do, or `deadline` passes.
// False when the deadline passed first.
template <class Enough>
bool readUntil(int fd, std::string& text, Clock::time_point deadline, Enough enough)
{
    char buffer[4096];
    while (!enough(text)) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready { fd, POLLIN, 0 };
        const int polled = ::poll(&ready, 1, int(std::min<long long>(left.count(), 1000)));
        if (polled < 0 && errno != EINTR)
            return true;
        if (polled <= 0)
            continue;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        text.append(buffer, std::size_t(got));
    }
    return true;
}

// argv for exec, made before fork: the child may only call what is safe after a fork.
struct Argv {
    explicit Argv(std::vector<std::string> args)
        : strings(std::move(args))
    {
        for (std::string& s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
};

// Starts `argv` (found on PATH) with its output dropped, `variable` ("NAME=value") added to its
// environment when given and `keepFd` left open across exec; it dies with this process. Its
// pid, or -1 where fork failed; the child exits 127 where the program is missing.
pid_t spawnChild(const Argv& argv, const std::string& variable = {}, int keepFd = -1)
{
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        if (keepFd >= 0)
            ::fcntl(keepFd, F_SETFD, 0);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (!variable.empty())
            ::putenv(const_cast<char*>(variable.c_str()));
        ::execvp(argv.pointers[0], argv.pointers.data());
        ::_exit(127);
    }
    return pid;
}

// Runs `argv` to its end with the display `display`, its output dropped; its exit status, or
// -1 where it could not run (127: the program is missing).
int runToEnd(const std::vector<std::string>& args, const std::string& display)
{
    const pid_t pid = spawnChild(Argv(args), "DISPLAY=" + display);
    if (pid < 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The virtual X server: Xvfb picks a free display itself and writes its number to the pipe
// once it takes connections, so programs started side by side never race for one. It dies
// with this process, however that ends.
class VirtualServer {
public:
    explicit VirtualServer(Screens screens)
        : m_screens(screens)
    {
    }

    ~VirtualServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    std::string display(std::string* error)
    {
        if (m_display.empty() && m_error.empty())
            start();
        if (error)
            *error = m_error;
        return m_display;
    }

private:
    void start()
    {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            m_error = std::string("no pipe for Xvfb: ") + std::strerror(errno);
            return;
        }
        // Two screens are two RandR monitors on one wide X screen, set once the server runs.
        // The server never resets: one that resets whenever its last client leaves drops those
        // monitors, and drops the connection of the next case's copy if it is being set up
        // just as the last one's ends.
        const bool two = m_screens == Screens::twoSideBySide;
        std::vector<std::string> args { "Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen",
            "0", two ? "3840x1080x24" : "1920x1080x24", "-nolisten", "tcp", "-noreset" };
        const pid_t pid = spawnChild(Argv(std::move(args)), {}, pipe[1]);
        ::close(pipe[1]);
        if (pid < 0) {
            ::close(pipe[0]);
            m_error = std::string("could not start Xvfb: ") + std::strerror(errno);
            return;
        }
        m_pid = pid;
        std::string number;
        // Generous: a loaded machine may take seconds to start it.
        readUntil(pipe[0], number, Clock::now() + std::chrono::seconds(60),
            [](const std::string& text) { return text.find('\n') != std::string::npos; });
        ::close(pipe[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
            number.pop_back();
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
            int status = 0;
            const bool exited = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!exited) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
            m_pid = -1;
            m_error = exited && WIFEXITED(status) && WEXITSTATUS(status) == 127
                ? "Xvfb is missing: `apt-get install xvfb` (scripts/setup installs it)"
                : "Xvfb did not start within a minute";
            return;
        }
        m_display = ":" + number;
        if (m_screens == Screens::twoSideBySide)
            setMonitors();
    }

    void setMonitors()
    {
        // 1920 pixels over 508 mm: 96 dots an inch, as Xvfb's own screen.
        const std::vector<std::vector<std::string>> monitors {
            { "xrandr", "--setmonitor", "*left", "1920/508x1080/286+0+0", "screen" },
            { "xrandr", "--setmonitor", "right", "1920/508x1080/286+1920+0", "none" },
        };
        for (const auto& monitor : monitors) {
            const int status = runToEnd(monitor, m_display);
            if (status == 0)
                continue;
            m_error = status == 127 ? "xrandr is missing: `apt-get install x11-xserver-utils` "
                                      "(scripts/setup installs it)"
                                    : "xrandr could not set the monitors of " + m_display;
            m_display.clear();
            return;
        }
    }

    Screens m_screens;
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_error;
};

VirtualServer& server(Screens screens)
{
    static VirtualServer one(Screens::one);
    static VirtualServer two(Screens::twoSideBySide);
    return screens == Screens::one ? one : two;
}

// Whether the screens Qt sees are those `screens` names.
bool hasScreens(Screens screens)
{
    return int(QGuiApplication::screens().size()) == (screens == Screens::one ? 1 : 2);
}

struct ChildResult {
    bool finished = false;
    int status = -1;
    std::string output;
};

// Runs this program again with `args`, its environment changed by `set` (an empty value
// unsets), and collects what it prints.
ChildResult runAgain(const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& set, std::chrono::seconds limit)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view line(*entry);
        const std::string_view key = line.substr(0, line.find('='));
        bool replaced = false;
        for (const auto& [name, value] : set)
            replaced = replaced || key == name;
        if (!replaced)
            environment.emplace_back(line);
    }
    for (const auto& [name, value] : set) {
        if (!value.empty())
            environment.push_back(name + "=" + value);
    }
    Argv env(std::move(environment));
    std::vector<std::string> all { "/proc/self/exe" };
    all.insert(all.end(), args.begin(), args.end());
    Argv argv(std::move(all));

    ChildResult result;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        result.output = std::string("no pipe: ") + std::strerror(errno);
        return result;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        ::dup2(pipe[1], 1);
        ::dup2(pipe[1], 2);
        ::execve("/proc/self/exe", argv.pointers.data(), env.pointers.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (pid < 0) {
        ::close(pipe[0]);
        result.output = std::string("could not start the program again: ") + std::strerror(errno);
        return result;
    }
    result.finished = readUntil(
        pipe[0], result.output, Clock::now() + limit, [](const std::string&) { return false; });
    ::close(pipe[0]);
    if (!result.finished)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, &result.status, 0);
    return result;
}

bool environmentHas(const Environment& environment)
{
    for (const auto& [name, value] : environment) {
        const char* here = std::getenv(name.c_str());
        if (!here || value != here)
            return false;
    }
    return true;
}

// What the copy printed, its start and end where it printed much.
std::string shortened(const std::string& text, std::size_t most = 20000)
{
    if (text.size() <= most)
        return text;
    return text.substr(0, most / 2) + "\n…\n" + text.substr(text.size() - most / 2);
}

} // namespace

std::string virtualDisplay(std::string* error, Screens screens)
{
    return server(screens).display(error);
}

bool runsOnX11Here(int ratio, const Environment& environment, Screens screens)
{
    // Asked again in the same case (SetUp, then the body): the same answer, and the copy
    // runs once.
    static const testing::TestInfo* decidedFor = nullptr;
    static bool decided = false;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (info && info == decidedFor)
        return decided;
    decidedFor = info;
    decided = false;

    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (onX11 && qRound(qGuiApp->devicePixelRatio()) == ratio && environmentHas(environment)
        && (screens == Screens::one || hasScreens(screens)))
        return decided = true;
    if (std::getenv(childMark)) {
        ADD_FAILURE() << "started to run this case on X11 at ratio " << ratio << " with "
                      << (screens == Screens::one ? 1 : 2) << " screens, it runs on "
                      << QGuiApplication::platformName().toStdString() << " at ratio "
                      << qGuiApp->devicePixelRatio() << " with "
                      << QGuiApplication::screens().size();
        return false;
    }
    if (!info) {
        ADD_FAILURE() << "runsOnX11Here is for test cases";
        return false;
    }
    std::string error;
    const std::string display = virtualDisplay(&error, screens);
    if (display.empty()) {
        ADD_FAILURE() << "this case needs an X server: " << error;
        return false;
    }
    std::vector<std::pair<std::string, std::string>> set { { "DISPLAY", display },
        { "QT_QPA_PLATFORM", "xcb" }, { childMark, "1" },
        { "QT_SCALE_FACTOR", ratio == 1 ? std::string() : std::to_string(ratio) },
        { "QT_SCREEN_SCALE_FACTORS", "" }, { "QT_AUTO_SCREEN_SCALE_FACTOR", "" },
        { "QT_ENABLE_HIGHDPI_SCALING", "" }, { "GTEST_SHARD_INDEX", "" },
        { "GTEST_TOTAL_SHARDS", "" }, { "GTEST_OUTPUT", "" } };
    for (const auto& entry : environment)
        set.push_back(entry);
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Within the time ctest gives a case, leaving some for this copy's own start.
    const ChildResult child = runAgain(
        { "--gtest_filter=" + name, "--gtest_color=no" }, set, std::chrono::seconds(100));
    const std::string where = "on the X server " + display + " at ratio " + std::to_string(ratio)
        + ":\n" + shortened(child.output);
    if (!child.finished) {
        ADD_FAILURE() << "the case did not finish within 100 s " << where;
        return false;
    }
    const bool exitedZero = WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
    if (exitedZero && child.output.find("[  SKIPPED ] 1 test") != std::string::npos) {
        [&] { GTEST_SKIP() << "skipped " << where; }();
        return false;
    }
    if (!exitedZero || child.output.find("[  PASSED  ] 1 test") == std::string::npos)
        ADD_FAILURE() << "the case failed " << where;
    return false;
}

void PrintTo(const FramesOnScreen& screen, std::ostream* out)
{
    *out << screen.name;
}

bool runsOnX11Here(const FramesOnScreen& screen)
{
    Environment environment;
    if (!screen.directFrames)
        environment.emplace_back("TIDEMARK_DIRECT_PRESENT", "0");
    return runsOnX11Here(screen.ratio, environment);
}

} // namespace tidemark::test

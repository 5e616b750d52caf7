/*
 * Starts other programs for the workspace: detached applications, mail composition through
 * xdg-email or xdg-open, and addresses through xdg-open. SystemProcessLauncher starts children
 * with the launch environment, either through QProcess or through posix_spawn; with posix_spawn, a
 * thread reaps the child and posts its end to the main queue. Workspace builds a list of openers
 * and hands it to Opening, which tries them in turn. Opening says the thing was opened once an
 * opener ends cleanly or its patience runs out, and fails with wording from mailOpenerFailure or
 * addressOpenerFailure, chosen by exit status or signal.
 */
#include "platform/workspace/Workspace.hpp"

#include "platform/foundation/XdgPlaces.hpp"
#include "platform/reactive/Timer.hpp"
#include "platform/workspace/LaunchEnvironment.hpp"
#include "platform/workspace/TypePrograms.hpp"

#include <QMimeDatabase>
#include <QMimeType>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace tidemark {

namespace {

using UnitResult = rx::Result<rx::Unit, WorkspaceError>;

const char* const xdgUtilsHint = "Install xdg-utils (sudo apt install xdg-utils)";

QString qString(const std::string& text)
{
    return QString::fromStdString(text);
}

// Everything but the unreserved characters and those in keep is encoded; recipients pass "@" so
// the address stays readable.
std::string percentEncoded(const std::string& text, const QByteArray& keep = {})
{
    return QUrl::toPercentEncoding(qString(text), keep).toStdString();
}

// Mail wants CRLF line breaks in a mailto: body; bare CR or LF become CRLF.
std::string withCrlf(const std::string& text)
{
    // "a\nb\r\nc\rd" becomes "a\r\nb\r\nc\r\nd": a CRLF pair is taken as one break, not two.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// A plain address: something@somewhere, nothing a program could take for an option,
// a second address or a header.
bool isPlainAddress(const std::string& address)
{
    // Exactly one '@', neither first nor last, and no leading '-': "-x@y", "a@b@c", "@b" and "a@"
    // are all refused.
    auto at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size()
        || address.find('@', at + 1) != std::string::npos || address.front() == '-')
        return false;
    // Each byte at or below space, DEL, or one of the listed separators refuses the address, so
    // "a@b,c@d" or "a@b?cc=x" cannot carry a second address or a header. Bytes above 0x7f pass.
    for (unsigned char c : address) {
        if (c <= ' ' || c == 0x7f
            || std::string_view(",;:<>\"?&%()[]\\").find(static_cast<char>(c))
                != std::string_view::npos)
            return false;
    }
    return true;
}

// Pointers into the strings' own buffers, ended by a null as argv and envp need; the strings must
// outlive the pointers and must not be resized meanwhile.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `program` as a child in a session of its own (a terminal's Ctrl+C or hang-up meant
// for this program does not reach it), from the home folder, with /dev/null to read, the
// default handling of the signals a program may expect, the session's environment and none of
// this program's other files. Gives its process identifier, or why it could not be started.
rx::Result<pid_t, WorkspaceError> spawn(
    const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    using R = rx::Result<pid_t, WorkspaceError>;
    // argv[0] is the program path, and posix_spawn runs that path without searching PATH, so
    // program must already be a found path.
    std::vector<std::string> argv { program.string() };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto argvPointers = pointersTo(argv);
    std::vector<std::string> environment = launchEnvironment();
    auto environmentPointers = pointersTo(environment);
    const std::string home = XdgPlaces().home().string();

    // An empty signal mask and default handling for the listed signals keep the child from
    // inheriting this process's blocked or ignored signals.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : { SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attributes, flags);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is reopened on /dev/null; standard output and error stay this process's.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
    if (!home.empty())
        posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
#endif

    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes,
        argvPointers.data(), environmentPointers.data());
    // posix_spawn returns its error number instead of setting errno, hence strerror(failed); the
    // attributes and actions are destroyed on both outcomes.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return R::failure({ "Could not start " + program.string() + ": " + std::strerror(failed) });
    return R::success(pid);
}

// One started program's end, on its way to the main queue. The waiting thread tells only
// while somebody listens; the subscriber is let go on the main thread, where it was made.
struct ProcessWatch {
    // Guards cancelled and subscriber, which the waiting thread and the main thread both reach.
    std::mutex mutex;
    bool cancelled = false;
    rx::Subscriber<ProcessEnd, WorkspaceError> subscriber;

    // Whoever calls first gets the subscriber, and any later call gets an empty one; both the
    // posted delivery and cancellation go through here.
    rx::Subscriber<ProcessEnd, WorkspaceError> takeSubscriber()
    {
        std::lock_guard lock(mutex);
        cancelled = true;
        return std::exchange(subscriber, {});
    }
};

ProcessEnd waitForEnd(pid_t pid)
{
    // Retries waitpid while a signal interrupts it; any result other than the child's pid leaves
    // exitStatus and signal both empty, which the failure wordings read as no failure.
    int status = 0;
    pid_t waited = -1;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    ProcessEnd end;
    if (waited != pid)
        return end; // reaped elsewhere (SIGCHLD ignored): how it ended is not known
    // Neither a stop nor a continue can be reported, since waitpid is called without WUNTRACED or
    // WCONTINUED.
    if (WIFEXITED(status))
        end.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

} // namespace

// The empty string means no failure: exit 0, or an end whose status is unknown. Statuses 2 to 5
// get their own wording, and 1 and the rest share the default; exit 7, say, gives "The mail
// program could not be opened (xdg-email ended with status 7)."
std::string mailOpenerFailure(const std::string& opener, const ProcessEnd& end)
{
    if (end.signal)
        return "The mail program could not be opened: " + opener + " was ended by signal "
            + std::to_string(*end.signal) + ".";
    if (!end.exitStatus || *end.exitStatus == 0)
        return {};
    const std::string status
        = "(" + opener + " ended with status " + std::to_string(*end.exitStatus) + ")";
    switch (*end.exitStatus) {
    case 3:
        return "No mail program is set up to open the message " + status
            + ". Choose a default mail application in the desktop's settings, then try again.";
    case 2:
    case 5:
        return "The mail program could not be given the message's attachments " + status + ".";
    case 4:
        return "The mail program could not open the message " + status + ".";
    default:
        return "The mail program could not be opened " + status + ".";
    }
}

WorkspaceError::Kind mailOpenerFailureKind(const ProcessEnd& end)
{
    // Only exit 3 without a signal is noMailProgram; any signal, or any other status, is other.
    return !end.signal && end.exitStatus == 3 ? WorkspaceError::Kind::noMailProgram
                                              : WorkspaceError::Kind::other;
}

std::string noMailOpenerFailure()
{
    return std::string("No mail program could be opened: neither xdg-email nor xdg-open was "
                       "found. ")
        + xdgUtilsHint + ", then choose a default mail application.";
}

// Exit 4 gives, for example, "x could not be opened: xdg-open ended with status 4: the program
// that opens it failed ...". A clean or unknown end gives the empty string.
std::string addressOpenerFailure(const std::string& address, const ProcessEnd& end)
{
    const std::string failed = address + " could not be opened: xdg-open ";
    if (end.signal)
        return failed + "was ended by signal " + std::to_string(*end.signal) + ".";
    if (!end.exitStatus || *end.exitStatus == 0)
        return {};
    const std::string status = "ended with status " + std::to_string(*end.exitStatus);
    switch (*end.exitStatus) {
    case 2:
        return failed + status + ": the file does not exist.";
    case 3:
        return failed + status + ": a program it needs is missing. " + xdgUtilsHint + ".";
    case 4:
        return failed + status
            + ": the program that opens it failed (a browser that is missing, or none chosen "
              "as the default).";
    default:
        return failed + status + ".";
    }
}

SystemProcessLauncher::SystemProcessLauncher(std::vector<std::filesystem::path> searchPaths)
    : m_searchPaths(std::move(searchPaths))
{
}

std::optional<std::filesystem::path> SystemProcessLauncher::findExecutable(
    const std::string& name) const
{
    QStringList paths;
    for (const auto& path : m_searchPaths)
        paths << QString::fromStdString(path.string());
    // QStandardPaths searches the system PATH when the list it is given is empty, so a launcher
    // built without search paths uses PATH.
    auto found = QStandardPaths::findExecutable(qString(name), paths);
    if (found.isEmpty())
        return std::nullopt;
    return std::filesystem::path(found.toStdString());
}

std::optional<std::vector<std::string>> SystemProcessLauncher::programsForType(
    const std::string& type) const
{
    // An unset XDG_CURRENT_DESKTOP means no desktop-specific lists. A TryExec name counts as
    // installed when findExecutable finds it in the same search paths.
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return tidemark::programsForType(type, ProgramPlaces::of(XdgPlaces(), desktop ? desktop : ""),
        [this](const std::string& program) { return findExecutable(program).has_value(); });
}

rx::Result<int, WorkspaceError> SystemProcessLauncher::startDetached(
    const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    // QProcessEnvironment starts empty, so the child sees only launchEnvironment's entries; an
    // entry without '=' or with an empty name is dropped.
    QProcess process;
    process.setProgram(QString::fromStdString(program.string()));
    QStringList list;
    for (const auto& argument : arguments)
        list << qString(argument);
    process.setArguments(list);
    process.setWorkingDirectory(QString::fromStdString(XdgPlaces().home().string()));
    QProcessEnvironment environment;
    for (const std::string& entry : launchEnvironment()) {
        const auto equals = entry.find('=');
        if (equals != std::string::npos && equals > 0)
            environment.insert(qString(entry.substr(0, equals)), qString(entry.substr(equals + 1)));
    }
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    // The pid from startDetached is narrowed to int for the result.
    if (!process.startDetached(&pid)) {
        return rx::Result<int, WorkspaceError>::failure(
            { "Could not start " + program.string() + ": " + process.errorString().toStdString() });
    }
    return rx::Result<int, WorkspaceError>::success(static_cast<int>(pid));
}

rx::Publisher<ProcessEnd, WorkspaceError> SystemProcessLauncher::run(
    const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    // Spawns on subscription, not on the call. A spawn failure completes failed at once and
    // returns an empty Cancellable. Otherwise the subscriber moves into a shared ProcessWatch that
    // the thread, the posted task and the returned Cancellable all hold.
    return rx::Publisher<ProcessEnd, WorkspaceError>(
        [program, arguments](rx::Subscriber<ProcessEnd, WorkspaceError> subscriber) {
            auto started = spawn(program, arguments);
            if (!started.isSuccess()) {
                subscriber.complete(rx::Completion<WorkspaceError>::failed(started.error()));
                return rx::Cancellable();
            }
            auto watch = std::make_shared<ProcessWatch>();
            watch->subscriber = std::move(subscriber);
            rx::Scheduler* queue = &rx::mainQueue();
            // The thread reaps the child whether or not anybody still listens, so that none is
            // left a zombie; it touches nothing but the watch.
            std::thread([pid = started.value(), watch, queue] {
                const ProcessEnd end = waitForEnd(pid);
                // Checking cancelled under the lock means nothing is posted once the Cancellable
                // has run. A cancel that comes between the post and its run leaves the task an
                // empty subscriber, which it ignores.
                std::lock_guard lock(watch->mutex);
                if (watch->cancelled)
                    return;
                queue->post([watch, end] {
                    auto subscriber = watch->takeSubscriber();
                    if (!subscriber.receive)
                        return;
                    subscriber.receive(end);
                    subscriber.complete(rx::Completion<WorkspaceError>::finished());
                });
            }).detach();
            return rx::Cancellable([watch] { watch->takeSubscriber(); });
        });
}

std::string mailtoAddress(const MailMessage& message)
{
    // Recipients a@x and b@y, subject "Hi there" and body "l1\nl2" give
    // mailto:a@x,b@y?subject=Hi%20there&body=l1%0D%0Al2; an empty subject or body is left out.
    std::string address = "mailto:";
    for (std::size_t i = 0; i < message.recipients.size(); ++i) {
        if (i > 0)
            address += ',';
        address += percentEncoded(message.recipients[i], "@");
    }
    std::vector<std::string> fields;
    if (!message.subject.empty())
        fields.push_back("subject=" + percentEncoded(message.subject));
    if (!message.body.empty())
        fields.push_back("body=" + percentEncoded(withCrlf(message.body)));
    for (std::size_t i = 0; i < fields.size(); ++i)
        address += (i == 0 ? "?" : "&") + fields[i];
    return address;
}

// openerPatience is how long an opener may keep running before it is taken as having opened.
Workspace::Workspace(
    std::shared_ptr<ProcessLauncher> launcher, std::chrono::milliseconds openerPatience)
    : m_launcher(std::move(launcher))
    , m_openerPatience(openerPatience)
{
}

rx::Result<int, WorkspaceError> Workspace::openApplication(
    const std::filesystem::path& executable, const std::vector<std::string>& arguments)
{
    return m_launcher->startDetached(executable, arguments);
}

std::vector<RunningApplication> Workspace::runningApplications() const
{
    return tidemark::runningApplications();
}

bool Workspace::canComposeEmail() const
{
    // True when either opener composeEmail could use is on the search path; whether a mail program
    // is set up is only known once one runs.
    return m_launcher->findExecutable("xdg-email") || m_launcher->findExecutable("xdg-open");
}

namespace {

// One way of opening something: a program and its arguments.
struct Opener {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// Which opener opened it (its place in the list), and whether it still ran when its patience
// ran out.
struct OpenerAnswer {
    // An index into the openers list, which composeEmail's compositions list follows one for one.
    std::size_t opener = 0;
    bool stillRuns = false;
};

// What an opener's end means: a failure, or none for an end that is no failure.
using OpenerFailure
    = std::function<std::optional<WorkspaceError>(const Opener&, const ProcessEnd&)>;
// The failure where no opener could be started, from why each could not.
using NoOpener = std::function<WorkspaceError(const std::string& reasons)>;

// The openers tried in turn, each only when the one before could not be started; the first
// that starts gives the answer: opened, once it says so or once its patience ran out, and then
// its end, a failure even after that. Everything runs on the main thread.
struct Opening : std::enable_shared_from_this<Opening> {
    using Failure = rx::Completion<WorkspaceError>;

    std::shared_ptr<ProcessLauncher> launcher;
    std::chrono::milliseconds patience;
    std::vector<Opener> openers;
    OpenerFailure failureOf;
    NoOpener noneStarted;
    rx::Subscriber<OpenerAnswer, WorkspaceError> downstream;
    std::size_t current = 0; // the opener being tried, one past the last once all were
    std::string reasons; // why openers could not be started
    rx::Cancellable process;
    rx::Cancellable patienceTimer;
    bool told = false; // said to be opened
    // Set once the downstream was completed or cancelled; every entry point checks it first and
    // does nothing after.
    bool ended = false;

    // Says it opened, once.
    void opened(bool stillRuns)
    {
        // stillRuns is true from the patience timer and false from a clean end; the timer is moved
        // out and cancelled before receive, so it cannot fire a second time.
        if (ended || told)
            return;
        told = true;
        auto timer = std::move(patienceTimer);
        timer.cancel();
        // Kept for the call: the subscriber may let go of what holds it.
        auto receive = downstream.receive;
        receive(OpenerAnswer { current, stillRuns });
    }

    void end(const Failure& completion)
    {
        // Runs at most once; the process token, the timer and the subscriber are all moved out
        // before any is touched.
        if (ended)
            return;
        ended = true;
        // Taken out first: cancelling may release what called this.
        auto process = std::move(this->process);
        auto timer = std::move(patienceTimer);
        auto subscriber = std::exchange(downstream, {});
        process.cancel();
        timer.cancel();
        subscriber.complete(completion);
    }

    // The opener ended: its status is the answer, also after its patience ran out.
    void finished(std::size_t index, const ProcessEnd& end)
    {
        // An end from an opener that is no longer current is ignored.
        if (current != index)
            return;
        if (auto failure = failureOf(openers[index], end)) {
            this->end(Failure::failed(std::move(*failure)));
            return;
        }
        // After patience already told, opened returns at once and only the completion follows.
        opened(false);
        this->end(Failure::finished());
    }

    void tryOpener(std::size_t index)
    {
        if (ended)
            return;
        // current is set before subscribing, so the callbacks, which compare their index with it,
        // match even when the launcher answers during subscribe.
        current = index;
        if (index >= openers.size()) {
            // Past the last opener: reasons holds one message per opener that could not start,
            // each led by a space.
            end(Failure::failed(noneStarted(reasons)));
            return;
        }
        const Opener& opener = openers[index];
        // Callbacks hold Opening weakly; the strong reference taken in open is the one captured by
        // the Cancellable it returns.
        std::weak_ptr<Opening> weak = weak_from_this();
        auto token = launcher->run(opener.program, opener.arguments)
                         .subscribe({ [weak, index](const ProcessEnd& finished) {
                                         if (auto self = weak.lock())
                                             self->finished(index, finished);
                                     },
                             [weak, index](const rx::Completion<WorkspaceError>& completion) {
                                 auto self = weak.lock();
                                 // Only a failed completion from the current opener moves on; a
                                 // clean completion is already covered by finished.
                                 if (!self || self->current != index || !completion.failure)
                                     return;
                                 // Not started: the next opener, if any.
                                 self->reasons += " " + completion.failure->message;
                                 self->tryOpener(index + 1);
                             } });
        // Told already (a launcher that answers at once), or gone on to the next opener.
        if (ended || current != index)
            return;
        // Kept so that end or cancellation can cancel the running process's subscription.
        process = std::move(token);
        // When patience runs out while this opener is still current, it is reported as opened and
        // still running, and its end is still awaited.
        patienceTimer = rx::timerSource().start(patience, [weak, index] {
            auto self = weak.lock();
            if (self && self->current == index)
                self->opened(true);
        });
    }
};

rx::Publisher<OpenerAnswer, WorkspaceError> open(std::shared_ptr<ProcessLauncher> launcher,
    std::chrono::milliseconds patience, std::vector<Opener> openers, OpenerFailure failureOf,
    NoOpener noneStarted)
{
    // Each subscription builds a fresh Opening from copies of the captured openers and callbacks,
    // so the publisher can be subscribed more than once.
    return rx::Publisher<OpenerAnswer, WorkspaceError>(
        [launcher = std::move(launcher), patience, openers = std::move(openers),
            failureOf = std::move(failureOf), noneStarted = std::move(noneStarted)](
            rx::Subscriber<OpenerAnswer, WorkspaceError> subscriber) {
            auto opening = std::make_shared<Opening>();
            opening->launcher = launcher;
            opening->patience = patience;
            opening->openers = openers;
            opening->failureOf = failureOf;
            opening->noneStarted = noneStarted;
            opening->downstream = std::move(subscriber);
            opening->tryOpener(0);
            // Cancelling marks the Opening ended and drops the downstream without completing it.
            return rx::Cancellable([opening] {
                opening->ended = true;
                opening->downstream = {};
                opening->process.cancel();
                opening->patienceTimer.cancel();
            });
        });
}

} // namespace

rx::Publisher<MailOpened, WorkspaceError> Workspace::composeEmail(const MailMessage& message)
{
    // Every recipient and attachment is checked before any program runs; the first bad one fails
    // the whole call.
    for (const auto& recipient : message.recipients) {
        if (!isPlainAddress(recipient))
            return rx::Fail<MailOpened, WorkspaceError>(
                { "\"" + recipient + "\" is not a plain e-mail address." });
    }
    for (const auto& attachment : message.attachments) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(attachment, error))
            return rx::Fail<MailOpened, WorkspaceError>(
                { "The attachment " + attachment.string() + " was not found." });
    }
    std::vector<Opener> openers;
    std::vector<MailComposition> compositions;
    // xdg-email comes first, with each field as its own argument, absolute attachment paths and
    // the recipients last. xdg-open with a mailto: address follows, without attachments;
    // compositions keeps the same order so answer.opener indexes it.
    if (auto composer = m_launcher->findExecutable("xdg-email")) {
        std::vector<std::string> arguments { "--utf8" };
        if (!message.subject.empty())
            arguments.insert(arguments.end(), { "--subject", message.subject });
        if (!message.body.empty())
            arguments.insert(arguments.end(), { "--body", message.body });
        for (const auto& attachment : message.attachments) {
            auto absolute = std::filesystem::absolute(attachment).lexically_normal();
            arguments.insert(arguments.end(), { "--attach", absolute.string() });
        }
        arguments.insert(arguments.end(), message.recipients.begin(), message.recipients.end());
        openers.push_back({ *composer, std::move(arguments) });
        compositions.push_back(MailComposition::withAttachments);
    }
    if (auto opener = m_launcher->findExecutable("xdg-open")) {
        openers.push_back({ *opener, { mailtoAddress(message) } });
        compositions.push_back(MailComposition::mailtoWithoutAttachments);
    }
    if (openers.empty())
        return rx::Fail<MailOpened, WorkspaceError>(
            { noMailOpenerFailure(), WorkspaceError::Kind::noMailOpener });
    // Only openers found on the search path are in the list; one that is found but cannot start
    // adds its reason and hands over to the next.
    return open(
        m_launcher, m_openerPatience, std::move(openers),
        [](const Opener& opener, const ProcessEnd& end) -> std::optional<WorkspaceError> {
            const auto failure = mailOpenerFailure(opener.program.filename().string(), end);
            if (failure.empty())
                return std::nullopt;
            return WorkspaceError { failure, mailOpenerFailureKind(end) };
        },
        [](const std::string& reasons) {
            return WorkspaceError { "No mail program could be opened." + reasons
                    + " Then choose a default mail application.",
                WorkspaceError::Kind::noMailOpener };
        })
        .map([compositions](const OpenerAnswer& answer) {
            return MailOpened { compositions[answer.opener], answer.stillRuns };
        });
}

rx::Publisher<AddressOpened, WorkspaceError> Workspace::openUrl(const std::string& url)
{
    // StrictMode refuses malformed input; a reference like "example.com" parses but has no scheme,
    // so it is refused too.
    QUrl parsed(qString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return rx::Fail<AddressOpened, WorkspaceError>(
            { "\"" + url + "\" is not a valid address." });
    auto opener = m_launcher->findExecutable("xdg-open");
    if (!opener) {
        return rx::Fail<AddressOpened, WorkspaceError>(
            { url + " could not be opened: no program to open addresses was found. " + xdgUtilsHint
                    + ".",
                WorkspaceError::Kind::noOpener });
    }
    // The fully encoded form is what xdg-open receives and what every message names.
    const std::string address = parsed.toString(QUrl::FullyEncoded).toStdString();
    if (parsed.isLocalFile()) {
        // Without a program of the desktop's own for the file's type, xdg-open would take one
        // of a type it derives from: an HTML page opened in a text editor, in a terminal,
        // reported as opened.
        // A type this machine's database does not know is the opener's to place.
        const QString file = parsed.toLocalFile();
        // mimeTypeForFile looks at the name and the contents. An unknown type comes back as the
        // default type; for that, or an invalid type, programs stays none and xdg-open is tried.
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(file);
        const QString type = mime.name();
        const auto programs = mime.isValid() && !mime.isDefault()
            ? m_launcher->programsForType(type.toStdString())
            : std::nullopt;
        // Only a known type with no program at all refuses; the local path travels in the error.
        if (programs && programs->empty()) {
            return rx::Fail<AddressOpened, WorkspaceError>(
                { address + " was not opened: the desktop has no program for " + type.toStdString()
                        + " files, and xdg-open would open it as a file of another type.",
                    WorkspaceError::Kind::noProgramForType, file.toStdString() });
        }
    }
    return open(
        m_launcher, m_openerPatience, { Opener { *opener, { address } } },
        [address](const Opener&, const ProcessEnd& end) -> std::optional<WorkspaceError> {
            const auto failure = addressOpenerFailure(address, end);
            if (failure.empty())
                return std::nullopt;
            // Exit 3 without a signal is noOpener; any other failure is notOpened.
            return WorkspaceError { failure,
                !end.signal && end.exitStatus == 3 ? WorkspaceError::Kind::noOpener
                                                   : WorkspaceError::Kind::notOpened };
        },
        [address](const std::string& reasons) {
            // reasons begins each start failure with a space, so this reads "address could not be
            // opened: Could not start ...", then the install hint.
            return WorkspaceError { address + " could not be opened:" + reasons + " " + xdgUtilsHint
                    + ".",
                WorkspaceError::Kind::noOpener };
        })
        .map([](const OpenerAnswer& answer) { return AddressOpened { answer.stillRuns }; });
}

} // namespace tidemark

#pragma once

#include "platform/reactive/Publisher.hpp"
#include "platform/reactive/Result.hpp"
#include "platform/workspace/RunningApplications.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tidemark {

struct WorkspaceError {
    // What kind of failure it is, where a person can do something particular about it.
    enum class Kind {
        other,
        // Neither xdg-email nor xdg-open could be started.
        noMailOpener,
        // The opener ran, and said that no mail program is set up.
        noMailProgram,
        // xdg-open, which opens addresses and files, could not be started.
        noOpener,
        // xdg-open ran, and said the address or file could not be opened.
        notOpened,
        // A file the desktop has no program of its own for (an HTML page where no web browser
        // is set up): not handed to xdg-open, which would open it as a type it derives from.
        noProgramForType,
    };

    std::string message;
    Kind kind = Kind::other;
    // The file that was not opened, where what was to be opened is one.
    std::string file = {};

    const std::string& localizedDescription() const { return message; }
    bool operator==(const WorkspaceError&) const = default;
};

// How a program started with `ProcessLauncher::run` ended: its exit status, or the signal
// that ended it; neither when that could not be learnt.
struct ProcessEnd {
    std::optional<int> exitStatus;
    std::optional<int> signal;

    bool operator==(const ProcessEnd&) const = default;
};

// Starts other programs, each with the environment the session gave this one
// (`launchEnvironment`). The system's one starts them detached from this process; tests put a
// recording one in its place so nothing real opens.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // The full path of a program found on PATH, or nothing.
    virtual std::optional<std::filesystem::path> findExecutable(const std::string& name) const = 0;
    virtual rx::Result<int, WorkspaceError> startDetached(
        const std::filesystem::path& program, const std::vector<std::string>& arguments)
        = 0;
    // Starts a program whose answer matters and tells, once and on the main queue, how it
    // ended; fails at once when it could not be started. The program is not bound to this
    // one: it goes on when this one ends, and cancelling only stops the telling.
    virtual rx::Publisher<ProcessEnd, WorkspaceError> run(
        const std::filesystem::path& program, const std::vector<std::string>& arguments)
        = 0;
    // The desktop entries of the programs the desktop opens files of MIME type `type` with
    // (`programsForType`); none where the launcher does not know, and xdg-open decides.
    virtual std::optional<std::vector<std::string>> programsForType(const std::string& type) const
    {
        (void)type;
        return std::nullopt;
    }
};

class SystemProcessLauncher : public ProcessLauncher {
public:
    // Programs are looked for in `searchPaths`, or on PATH when there are none.
    explicit SystemProcessLauncher(std::vector<std::filesystem::path> searchPaths = {});

    std::optional<std::filesystem::path> findExecutable(const std::string& name) const override;
    // The result is the started process's identifier.
    rx::Result<int, WorkspaceError> startDetached(
        const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
    // In a session of its own, from the home folder, with nothing to read and this
    // program's output streams; a thread waits for its end.
    rx::Publisher<ProcessEnd, WorkspaceError> run(
        const std::filesystem::path& program, const std::vector<std::string>& arguments) override;
    // Read from the session's desktop entries and mimeapps.list files, as the desktop's opener
    // reads them.
    std::optional<std::vector<std::string>> programsForType(const std::string& type) const override;

private:
    std::vector<std::filesystem::path> m_searchPaths;
};

struct MailMessage {
    std::vector<std::string> recipients;
    std::string subject;
    std::string body;
    std::vector<std::filesystem::path> attachments;

    bool operator==(const MailMessage&) const = default;
};

// How a message reached the user's mail program.
enum class MailComposition {
    // xdg-email: recipients, subject, body and every attachment.
    withAttachments,
    // A mailto: address: recipients, subject and body; attachments could not be passed.
    mailtoWithoutAttachments,
};

// A message handed to the user's mail program: how, and whether its opener said so or still
// ran when its patience ran out (the message then counts as opened until the opener ends).
struct MailOpened {
    MailComposition composition = MailComposition::withAttachments;
    bool openerStillRuns = false;

    bool operator==(const MailOpened&) const = default;
};

// The address that opens a new message in the default mail program: recipients, subject
// and body, encoded so '&', '?', '#', line breaks and non-ASCII text arrive unchanged.
std::string mailtoAddress(const MailMessage& message);

// What a mail opener's end says went wrong (xdg-email's or xdg-open's exit status, as
// xdg-utils documents them), for the log; empty for an end that is no failure.
std::string mailOpenerFailure(const std::string& opener, const ProcessEnd& end);
// What kind of failure a mail opener's end is (3: no mail program is set up).
WorkspaceError::Kind mailOpenerFailureKind(const ProcessEnd& end);
// What went wrong where neither xdg-email nor xdg-open is installed, for the log.
std::string noMailOpenerFailure();

// How an address or file reached the program that shows it: whether xdg-open said so, or still
// ran when its patience ran out (it counts as opened until it ends).
struct AddressOpened {
    bool openerStillRuns = false;

    bool operator==(const AddressOpened&) const = default;
};

// What xdg-open's end says went wrong in opening `address` (its exit status, as xdg-utils
// documents them), for the log; empty for an end that is no failure.
std::string addressOpenerFailure(const std::string& address, const ProcessEnd& end);

// The desktop's ways to open things: addresses, programs, mail.
class Workspace {
public:
    // How long a mail opener (or xdg-open) may run before the message (or address) counts as
    // opened: xdg-email answers at once when it hands the message over, but a mail program it
    // starts (Thunderbird, say, when it was not running) keeps it waiting until that program
    // is closed; xdg-open without a desktop of its own waits for the browser it starts.
    static constexpr std::chrono::milliseconds defaultMailOpenerPatience = std::chrono::seconds(10);

    explicit Workspace(
        std::shared_ptr<ProcessLauncher> launcher = std::make_shared<SystemProcessLauncher>(),
        std::chrono::milliseconds openerPatience = defaultMailOpenerPatience);

    // Opens an address (https:, mailto:, file: …) in the user's preferred program through
    // xdg-open, followed to its end as a mail opener is: answers on the main thread once it
    // opened (xdg-open ended well, or still runs after the patience: a browser it had to start
    // keeps it waiting), then finishes at its end; fails when the address is none, xdg-open is
    // missing or could not be started, or it ended with a failure, also after its patience. A
    // file of a type the desktop has no program for is not handed to xdg-open: it fails at
    // once (noProgramForType), naming the file.
    rx::Publisher<AddressOpened, WorkspaceError> openUrl(const std::string& url);
    // Starts a program detached from this one.
    rx::Result<int, WorkspaceError> openApplication(
        const std::filesystem::path& executable, const std::vector<std::string>& arguments = {});
    std::vector<RunningApplication> runningApplications() const;

    // Opens a new message in the user's mail program. Nothing is sent: the user sends it
    // there. Answers on the main thread: how the message reached the mail program, once the
    // opener said it did or still runs after the patience above; a failure when a recipient
    // is not a plain address, an attachment is missing, no opener could be started or the
    // opener ended with a failure (no mail program set up, say). The opener's end is followed
    // to its end: one that fails after its patience ran out fails the stream then, after the
    // value; one that ends well finishes it. xdg-email comes first; xdg-open, with a mailto:
    // address, only where xdg-email could not be started.
    rx::Publisher<MailOpened, WorkspaceError> composeEmail(const MailMessage& message);
    // Whether a new message can be opened at all (the stand-in for asking for the
    // compose-e-mail sharing service).
    bool canComposeEmail() const;

private:
    std::shared_ptr<ProcessLauncher> m_launcher;
    std::chrono::milliseconds m_openerPatience;
};

} // namespace tidemark

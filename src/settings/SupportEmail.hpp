#pragma once

#include "core/Error.hpp"
#include "platform/reactive/Result.hpp"
#include "platform/workspace/Workspace.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace tidemark {

// The texts of the support messages, made once per process.
struct Email {
    // "body_text" of the "Support" table.
    static const std::string& bodyText();
    // "---", an empty line, the application's name and version, the system's version.
    static const std::string& systemInfo();
    // The body text, an empty line, the system information.
    static const std::string& body();
    // The subject lines, after the application's name: "Tidemark Bug Report", "Tidemark
    // Feedback". A subject tells the mailbox's readers what a message is before they open it.
    static const std::string& bugReportSubject();
    static const std::string& feedbackSubject();

    // The system information for a given name, version text and system version.
    static std::string systemInfo(
        const std::string& name, const std::string& version, const std::string& system);
};

// The application's version as people read it: "1.2.5 (125)"; empty when either part is
// missing.
std::string applicationVersionText();

// The recipients of a support message sent to `mailbox`: that one, or nobody when the program
// was built without one, for the user to address.
std::vector<std::string> supportRecipients(const std::string& mailbox);

// A message that did not open, as the request's error: what went wrong, and what a person can
// do about it.
Error mailError(const WorkspaceError& error);

// The bug-report message: its subject, the body and the attachments in their order, to
// `mailbox` (the bug-report mailbox the program was built with by default), opened in the
// user's mail program. Answers once the mail program has it (`Workspace::composeEmail`);
// fails when no mail program can be reached or the opener ends with a failure, also one that
// ends so after its patience ran out and the message counted as opened. A `note` (what the
// report lacks, and why) stands before the body.
rx::Publisher<MailOpened, Error> composeSupportEmail(Workspace& workspace,
    const std::vector<std::filesystem::path>& attachments, const std::string& mailbox,
    const std::string& note);
rx::Publisher<MailOpened, Error> composeSupportEmail(Workspace& workspace,
    const std::vector<std::filesystem::path>& attachments, const std::string& note = {});
// The feedback message: its subject, then a body of two empty lines and the system
// information; to `mailbox` (the feedback mailbox by default).
rx::Publisher<MailOpened, Error> composeFeedbackEmail(
    Workspace& workspace, const std::string& mailbox);
rx::Publisher<MailOpened, Error> composeFeedbackEmail(Workspace& workspace);

} // namespace tidemark

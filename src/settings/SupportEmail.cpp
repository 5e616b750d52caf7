/*
 * Builds the text of support and feedback emails and hands each message to the workspace's mail
 * composer, turning its failures into errors with localized advice. The texts are computed once on
 * first use and kept for the rest of the process. A bug report may prefix a note of its own, while
 * feedback leaves room above the system details.
 */
#include "settings/SupportEmail.hpp"

#include "platform/foundation/AppInfo.hpp"
#include "platform/foundation/StringTables.hpp"
#include "platform/workspace/SystemInformation.hpp"

namespace tidemark {

std::string applicationVersionText()
{
    auto shortVersion = AppInfo::shortVersion();
    auto build = AppInfo::buildVersion();
    // Empty unless both parts exist. Example: "1.2.5" and "125" give "1.2.5 (125)".
    if (!shortVersion || build.empty())
        return {};
    return *shortVersion + " (" + build + ")";
}

const std::string& Email::bodyText()
{
    // Localized on first call only; a later change of language does not reach the cached text.
    static const std::string text = localized("Support", "body_text");
    return text;
}

std::string Email::systemInfo(
    const std::string& name, const std::string& version, const std::string& system)
{
    // Example: "App", "1.0 (10)" and a system string give "---\n\nApp 1.0 (10)\n" followed by that
    // string.
    return "---\n\n" + name + " " + version + "\n" + system;
}

const std::string& Email::systemInfo()
{
    // When the version text is empty, the name is still followed by a blank.
    static const std::string text
        = systemInfo(AppInfo::name(), applicationVersionText(), operatingSystemVersionString());
    return text;
}

const std::string& Email::body()
{
    // The request text, one empty line, then the separator and the system details.
    static const std::string text = bodyText() + "\n\n" + systemInfo();
    return text;
}

const std::string& Email::bugReportSubject()
{
    static const std::string text = localized("Support", "bug_report_subject %@", AppInfo::name());
    return text;
}

const std::string& Email::feedbackSubject()
{
    static const std::string text = localized("Support", "feedback_subject %@", AppInfo::name());
    return text;
}

namespace {

// Values pass straight through. Only the completion is mapped: a workspace failure becomes
// mailError's error, and a normal finish stays a finish.
rx::Publisher<MailOpened, Error> compose(Workspace& workspace, const MailMessage& message)
{
    auto composed = workspace.composeEmail(message);
    return rx::Publisher<MailOpened, Error>(
        [composed](rx::Subscriber<MailOpened, Error> subscriber) {
            return composed.subscribe({ std::move(subscriber.receive),
                [complete = std::move(subscriber.complete)](
                    const rx::Completion<WorkspaceError>& completion) {
                    if (completion.failure)
                        complete(rx::Completion<Error>::failed(mailError(*completion.failure)));
                    else
                        complete(rx::Completion<Error>::finished());
                } });
        });
}

} // namespace

Error mailError(const WorkspaceError& error)
{
    const char* key = "mail_not_opened_failure_label";
    // Only a missing mail opener or a missing mail program get labels of their own; every other
    // kind keeps the generic label.
    switch (error.kind) {
    case WorkspaceError::Kind::noMailOpener:
        key = "mail_no_opener_failure_label";
        break;
    case WorkspaceError::Kind::noMailProgram:
        key = "mail_no_program_failure_label";
        break;
    case WorkspaceError::Kind::other:
    case WorkspaceError::Kind::noOpener:
    case WorkspaceError::Kind::notOpened:
    case WorkspaceError::Kind::noProgramForType:
        break;
    }
    // The workspace's own description stays as the detail beside the localized advice.
    return Error(error.localizedDescription(), localized("Support", key));
}

std::vector<std::string> supportRecipients(const std::string& mailbox)
{
    // An empty mailbox gives no recipients rather than one empty address.
    if (mailbox.empty())
        return {};
    return { mailbox };
}

rx::Publisher<MailOpened, Error> composeSupportEmail(Workspace& workspace,
    const std::vector<std::filesystem::path>& attachments, const std::string& mailbox,
    const std::string& note)
{
    return compose(workspace,
        MailMessage { supportRecipients(mailbox), Email::bugReportSubject(),
            note.empty() ? Email::body() : note + "\n\n" + Email::body(), attachments });
}

rx::Publisher<MailOpened, Error> composeSupportEmail(Workspace& workspace,
    const std::vector<std::filesystem::path>& attachments, const std::string& note)
{
    // Uses the bug-report address the application is built with.
    return composeSupportEmail(workspace, attachments, AppInfo::bugReportEmail(), note);
}

rx::Publisher<MailOpened, Error> composeFeedbackEmail(
    Workspace& workspace, const std::string& mailbox)
{
    return compose(workspace,
        MailMessage { supportRecipients(mailbox), Email::feedbackSubject(),
            "\n\n" + Email::systemInfo(), {} });
}

rx::Publisher<MailOpened, Error> composeFeedbackEmail(Workspace& workspace)
{
    // Uses the feedback address the application is built with.
    return composeFeedbackEmail(workspace, AppInfo::feedbackEmail());
}

} // namespace tidemark

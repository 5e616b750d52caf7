/*
 * Opens a page through the workspace and turns the result into PageOutcome values and worded
 * errors. For each subscription, `openPage` calls `openUrl` and logs each event. It sends none on
 * success, sends a `pageError` if the completion failed, and then finishes.
 */
#include "settings/PageOpening.hpp"

#include "platform/foundation/StringTables.hpp"
#include "platform/logging/LogCategories.hpp"

namespace tidemark {

namespace {

const char* nameKey(OpenedPage page)
{
    switch (page) {
    case OpenedPage::userGuide:
        return "user_guide_name";
    case OpenedPage::website:
        return "website_name";
    case OpenedPage::reviewPage:
        return "review_page_name";
    }
    // Reached only for a value outside the enum's cases, which then gets the website's name.
    return "website_name";
}

} // namespace

Error pageError(OpenedPage page, const WorkspaceError& error)
{
    const std::string name = localized("Support", nameKey(page));
    // The description keeps the workspace's own message for the log. The message names the page,
    // and, when no program handles its type, also `error.file`.
    if (error.kind == WorkspaceError::Kind::noProgramForType)
        return Error(error.message,
            localized("Support", "page_needs_browser_label %@ %@", name, error.file));
    const bool noOpener = error.kind == WorkspaceError::Kind::noOpener;
    return Error(error.message,
        localized("Support",
            noOpener ? "address_opener_missing_label %@" : "address_not_opened_label %@", name));
}

rx::Publisher<PageOutcome> openPage(std::shared_ptr<Workspace> workspace,
    const std::string& address, OpenedPage page, std::string_view category)
{
    return rx::Publisher<PageOutcome>(
        [workspace = std::move(workspace), address, page, category = std::string(category)](
            rx::Subscriber<PageOutcome> subscriber) {
            // Both callbacks hold this shared logger, so it stays alive however late the opener
            // answers.
            auto logger = std::make_shared<Logger>(appLogger(category));
            return workspace->openUrl(address).subscribe(
                { [logger, address, receive = subscriber.receive](const AddressOpened& opened) {
                     logger->info("Opened " + address
                         + (opened.openerStillRuns ? " (xdg-open still runs, and is followed)"
                                                   : " with xdg-open"));
                     receive(std::nullopt);
                 },
                    [logger, page, receive = subscriber.receive, complete = subscriber.complete](
                        const rx::Completion<WorkspaceError>& completion) {
                        // A failure is sent as a value. The outer stream itself always finishes
                        // without one.
                        if (completion.failure) {
                            Error error = pageError(page, *completion.failure);
                            logger->error(error.description);
                            receive(std::move(error));
                        }
                        complete(rx::Completion<rx::Never>::finished());
                    } });
        });
}

} // namespace tidemark

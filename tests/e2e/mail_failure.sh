#!/usr/bin/env bash
# Mail that could not be opened is told as a failure, never as sent: the settings' Other tab,
# with stand-ins for xdg-utils on the program's PATH (and nothing else there).
#   - xdg-email exits with status 3 (no mail program set up, as xdg-email says it): "Send
#     Feedback" and "Report a Bug" each show the failure under their button, and the log
#     records both as failures;
#   - neither xdg-email nor xdg-open there: the failure says how to get them;
#   - xdg-email opens the message: no failure shown, and the message it got has its subject;
#   - xdg-email slow to end: "Send Feedback" is disabled until it has, and a double click or
#     a click meanwhile opens no second message;
#   - xdg-email waits past its patience (10 s, as on the desktop's error dialog left open) and
#     then fails: the failure still replaces what both buttons show, and is logged as an
#     error for both.
# A bug report that no mail program got takes its files away from ~/Documents; one whose
# opener failed after its patience (a mail program may have them) keeps them and says where.
# The failures are read over AT-SPI.
#
#   tests/e2e/mail_failure.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: mail_failure.sh PATH_TO_TIDEMARK}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"

e2e_require_atspi
e2e_begin "$@"

# --- The world before the start ---------------------------------------------------------

e2e_settings_seen
fakes=$E2E_HOME/fake-xdg-utils
mkdir -p "$fakes"
received=$E2E_HOME/xdg-email-arguments

# fake NAME BODY: a stand-in program NAME on the program's PATH.
fake() {
    printf '#!/bin/sh\n%s\n' "$2" >"$fakes/$1"
    chmod +x "$fakes/$1"
}
fake xdg-email "echo 'xdg-email: no method available for opening mailto:' >&2; exit 3"

# --- The program --------------------------------------------------------------------------

e2e_start_atspi
# Only the stand-ins are found on its PATH: no real xdg-utils, no mail program.
e2e_start app env PATH="$fakes" "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"

e2e_open_settings
e2e_click_named Other page-tab
e2e_wait 60 "the \"Send Feedback\" button" e2e_atspi "Send Feedback" push-button
e2e_shot other-tab

# xdg-email ends with status 3.
e2e_click_named "Send Feedback" push-button
e2e_wait 60 "the feedback's failure under its button" e2e_atspi "No mail program is set up"
e2e_wait 30 "the feedback's failure in the log" e2e_log_has "No mail program is set up"
e2e_shot feedback-failed
e2e_say "xdg-email's status 3 is shown under Send Feedback and logged"

e2e_click_named "Report a Bug" push-button
e2e_wait 60 "the bug report's failure in the log" \
    e2e_log_has "Unable to open the bug report e-mail: No mail program is set up"
# failures_shown TEXT: a failure starting with TEXT is shown under both buttons.
failures_shown() {
    "$E2E_PYTHON" - "$1" <<'PY'
import sys
import pyatspi

def count(node, depth=0):
    if node is None or depth > 40:
        return 0
    try:
        found = int((node.name or "").startswith(sys.argv[1])
                    and node.getState().contains(pyatspi.STATE_SHOWING))
        return found + sum(count(node.getChildAtIndex(i), depth + 1)
                           for i in range(min(node.childCount, 500)))
    except Exception:
        return 0

desktop = pyatspi.Registry.getDesktop(0)
total = sum(count(desktop.getChildAtIndex(i)) for i in range(desktop.childCount))
sys.exit(0 if total >= 2 else 1)
PY
}
e2e_wait 60 "the failure under both buttons" failures_shown "No mail program is set up"
e2e_shot bug-report-failed
e2e_log_has "Opened the" && e2e_fail "the log says a message was opened"
e2e_say "the bug report's failure is shown under its button and logged as a failure"
# report_files: the bug reports' files in the documents folder, one a line.
report_files() { ls "$HOME/Documents" 2>/dev/null | grep -E '^Tidemark (log|settings) ' || true; }
[[ -z $(report_files) ]] || e2e_fail "a report no mail program got left its files: $(report_files)"
e2e_say "the failed report's files are taken away"

# Neither opener there: the failure says how to get them.
rm "$fakes/xdg-email"
e2e_click_named "Send Feedback" push-button
e2e_wait 60 "the failure naming xdg-utils" e2e_atspi "No mail program could be opened"
e2e_log_has "sudo apt install xdg-utils" || e2e_fail "the log does not say how to get xdg-utils"
e2e_shot feedback-no-xdg-utils
e2e_say "without xdg-utils the failure says how to install them"

# xdg-email opens the message: the failure goes, and the message has its subject.
fake xdg-email "printf '%s\\n' \"\$@\" >'$received'"
e2e_click_named "Send Feedback" push-button
e2e_wait 60 "the message handed to xdg-email" test -s "$received"
e2e_wait 60 "the feedback's failure gone" e2e_not_atspi "No mail program could be opened"
grep -qx -- "--subject" "$received" || e2e_fail "no subject given to xdg-email: $(cat "$received")"
grep -qx "Tidemark Feedback" "$received" || e2e_fail "not the feedback's subject: $(cat "$received")"
e2e_shot feedback-opened
e2e_say "an opened message shows no failure and carries the subject \"Tidemark Feedback\""

# A mail program slow to take the message: xdg-email waits for a file. Meanwhile the button is
# disabled, and a double click, or a click while it is disabled, opens no second message.
openers=$E2E_HOME/slow-openers
release=$E2E_HOME/release-opener
# (Two minutes at the most: one left behind by a failed run ends by itself.)
fake xdg-email "echo \$\$ >>'$openers'; i=0; while [ ! -e '$release' ] && [ \$i -lt 1200 ]; do /bin/sleep 0.1; i=\$((i + 1)); done"
feedback_busy() { e2e_atspi "Send Feedback" push-button && e2e_not_atspi "Send Feedback" push-button enabled; }
feedback_ready() { e2e_atspi "Send Feedback" push-button enabled; }
openers_started() { wc -l <"$openers" 2>/dev/null || echo 0; }
e2e_wait 60 "the \"Send Feedback\" button" e2e_atspi "Send Feedback" push-button
read -r x y w h <<<"$E2E_FOUND"
e2e_pointer_to $((x + w / 2)) $((y + h / 2))
xdotool click --repeat 2 --delay 1 1
opener_started() { (($(openers_started) > 0)); }
e2e_wait 60 "the slow opener started" opener_started
e2e_wait 60 "Send Feedback disabled while the opener runs" feedback_busy
e2e_shot feedback-busy
xdotool click 1
e2e_say "Send Feedback is disabled while the mail program has not answered"
touch "$release"
e2e_wait 60 "Send Feedback back once the opener answered" feedback_ready
(($(openers_started) == 1)) || e2e_fail "more than one message opened: $(openers_started) openers started"
e2e_say "a double click and a click while busy opened one message"

# xdg-email waits on the desktop's error dialog past its patience, then fails (status 4, as
# when the dialog is closed): the failure comes late, and still replaces what is shown.
late=$E2E_HOME/late-openers
fake xdg-email "echo \$\$ >>'$late'; /bin/sleep 12; echo 'xdg-email: failed to launch' >&2; exit 4"
e2e_click_named "Send Feedback" push-button
e2e_click_named "Report a Bug" push-button
late_started() { [[ $(wc -l <"$late" 2>/dev/null || echo 0) -ge 2 ]]; }
e2e_wait 60 "both late openers started" late_started
e2e_wait 90 "the late failure under both buttons" \
    failures_shown "The mail program couldn't open the message. Try again"
# logged_as_error TEXT: a line of the log at the error level holds TEXT.
logged_as_error() { [[ -f $E2E_LOG ]] && grep -F -- "$1" "$E2E_LOG" | grep -qF "] [error] ["; }
e2e_wait 30 "the feedback's late failure in the log" \
    logged_as_error "Unable to open the feedback e-mail: The mail program could not open the message"
e2e_wait 30 "the bug report's late failure in the log" \
    logged_as_error "Unable to open the bug report e-mail: The mail program could not open the message"
e2e_wait 60 "the late bug report's failure saying where its files are" \
    e2e_atspi "The mail program couldn't open the message. Try again, or choose another default mail application in your desktop's settings. The report's files stay in “~/Documents”: “Tidemark log "
[[ $(report_files | wc -l) == 2 ]] || e2e_fail "the report's files are not both kept: $(report_files)"
e2e_shot late-failures
e2e_say "a failure after the opener's patience still shows under both buttons and is logged as an error"
e2e_say "the late report's files, which the mail program may have, stay and are named"

e2e_stop "$app_pid"

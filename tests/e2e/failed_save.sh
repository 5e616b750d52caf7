#!/usr/bin/env bash
# A save the local store refuses is never shown as saved: the store is made to refuse any
# reminder titled "Cannot be saved" (a trigger in Tidemark.sqlite), a reminder is pulled from
# the icon with that title and Return; the file holds no such row, the failure is logged, and
# the card stays open with it ("Not saved. …" under the title, which it keeps: card-failure.png;
# over AT-SPI where pyatspi is installed). Escape lets the card go, and the popover is opened on
# the failure (its row says "Not saved. …" with "Try Again" and "Discard": failed-row.png;
# where pyatspi is installed, the row is also found by its title over AT-SPI). Where pyatspi is
# installed, Quit in the popover's More menu then asks first, naming the reminder never saved
# (quit-question.png): Return goes back and the program runs on; Quit Anyway ends it (status 0).
#
#   tests/e2e/failed_save.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: failed_save.sh PATH_TO_TIDEMARK}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"

atspi=0
/usr/bin/python3 -c "import pyatspi" 2>/dev/null && atspi=1
((atspi)) && e2e_require_atspi
e2e_begin "$@"

title="Cannot be saved"
e2e_settings_seen
e2e_make_store "$app"
e2e_sql <<SQL
CREATE TRIGGER refuseInsert BEFORE INSERT ON CDReminder
WHEN NEW.title = '$title' BEGIN SELECT RAISE(ABORT, 'the disk refused the reminder'); END;
SQL

e2e_start app "$app" --launched-at-login
pid=$E2E_PID
e2e_wait_for_status_bar "$pid"
((atspi)) && e2e_start_atspi

e2e_pull 100
xdotool type --delay 20 "$title"
xdotool key Return
e2e_wait 30 "the refusal in the log" e2e_log_has "the disk refused the reminder"
[[ $(e2e_sql "SELECT count(*) FROM CDReminder WHERE title = '$title'") == 0 ]] ||
    e2e_fail "the refused reminder is in the file"
card_shown() { e2e_shown "$E2E_CARD_TITLE"; }
e2e_wait 30 "the card open with its failure" card_shown
((atspi)) && e2e_wait 60 "the card's \"Not saved.\" over AT-SPI" e2e_atspi "Not saved."
e2e_shot card-failure

xdotool key Escape
overlays_unmapped() { e2e_hidden "$E2E_PULL_TITLE" && e2e_hidden "$E2E_CARD_TITLE"; }
e2e_wait 30 "the card gone after Escape" overlays_unmapped
e2e_open_popover
((atspi)) && e2e_wait 60 "a row of \"$title\" over AT-SPI" e2e_atspi "$title"
e2e_shot failed-row

if ((atspi)); then
    question_shown() { e2e_shown "^Quit Tidemark$"; }
    question_hidden() { e2e_hidden "^Quit Tidemark$"; }
    choose_quit() {
        e2e_more_menu last
        e2e_wait 60 "the question before quitting" question_shown
    }

    choose_quit
    e2e_wait 60 "the question naming \"$title\"" e2e_atspi "“$title”"
    e2e_shot quit-question
    e2e_keys Return
    e2e_wait 30 "the question gone after Return" question_hidden
    e2e_running "$pid" || e2e_fail "Return at the question ended the program"

    choose_quit
    e2e_click_named "Quit Anyway" push-button
    e2e_wait 30 "the program ending after Quit Anyway" e2e_ended "$pid"
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || e2e_fail "exit status $status after Quit Anyway"
    echo "e2e: Quit asked first, naming the reminder never saved; Return went back, Quit Anyway ended it"
else
    e2e_stop "$pid"
fi
e2e_end

#!/usr/bin/env bash
# A save the local store refuses is never shown as saved: the store is made to refuse any
# reminder titled "Cannot be saved" (a trigger in Tidemark.sqlite), a reminder is pulled from
# the icon with that title and Return; the file holds no such row, the failure is logged, and
# the card stays open with it ("Not saved. …" under the title, which it keeps: card-failure.png;
# over AT-SPI where pyatspi is installed). Escape lets the card go, and the popover is opened on
# the failure (its row says "Not saved. …" with "Try Again" and "Discard": failed-row.png;
# where pyatspi is installed, the row is also found by its title over AT-SPI). Where pyatspi is
# installed, Quit in the popover's More menu then asks first, naming the reminder never saved
# (quit-question.png): Return goes back to the popover's list at that row (went-back.png) and
# the program runs on. Then a title is typed into a card that stays open, and the program gets
# SIGTERM, as a logout sends it: it ends (status 0) keeping both in its state folder, the
# person's alone (0600 in 0700). The next start brings both back as the popover's failed rows
# with Try Again and Discard (restored-rows.png), and the kept file keeps them until they are
# saved or let go. The store holds a few reminders due before them, so that they come last in
# the list, below its fold: the popover opens at the first of them, shown whole with its
# buttons (over AT-SPI where pyatspi is installed). Where pyatspi is installed, the store is
# made to accept the reminder again and Try Again saves it into the file, and it leaves the
# kept file; Quit then asks about the typed title alone, and Quit Anyway ends the program
# (status 0) keeping nothing.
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
# Due before the reminders pulled below (ten minutes ahead), and not before the scenario ends:
# those come after them in the list.
for i in 1 2 3 4 5; do
    e2e_seed_reminder "earlier-$i" "Earlier errand $i" "$(($(date +%s) + 480 + i * 15))"
done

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

kept=$XDG_STATE_HOME/tidemark/reminders-unsaved.json
typed="Water the plants"
question_shown() { e2e_shown "^Quit Tidemark$"; }
question_hidden() { e2e_hidden "^Quit Tidemark$"; }
choose_quit() {
    e2e_more_menu last
    e2e_wait 60 "the question before quitting" question_shown
}
mode_of() { stat -c %a "$1"; }

if ((atspi)); then
    choose_quit
    e2e_wait 60 "the question naming \"$title\"" e2e_atspi "“$title”"
    e2e_shot quit-question
    e2e_keys Return
    e2e_wait 30 "the question gone after Return" question_hidden
    e2e_running "$pid" || e2e_fail "Return at the question ended the program"
    e2e_wait 60 "the popover's list after going back" e2e_popover_shown
    e2e_wait 60 "the row of \"$title\" after going back" e2e_atspi "$title"
    e2e_shot went-back
    echo "e2e: Quit asked first, naming the reminder never saved; Return went back to the list"
fi

# A title typed into a card that stays open, then a logout's SIGTERM.
e2e_close_popover
e2e_pull 100
e2e_wait 60 "the reminder card after the pull" e2e_card_open
xdotool type --delay 20 "$typed"
e2e_wait 30 "the typed title in the card" e2e_log_has "editing.*$typed"
e2e_shot typed-card
e2e_stop "$pid"
[[ -f $kept ]] || e2e_fail "nothing was kept of what was typed at SIGTERM"
[[ $(mode_of "$kept") == 600 ]] || e2e_fail "the kept file is $(mode_of "$kept"), not 600"
[[ $(mode_of "$(dirname "$kept")") == 700 ]] || e2e_fail "the state folder is not 700"
grep -q "$typed" "$kept" || e2e_fail "the typed title is not kept"
grep -q "$title" "$kept" || e2e_fail "the reminder whose save failed is not kept"

e2e_start app "$app" --launched-at-login
pid=$E2E_PID
e2e_wait_for_status_bar "$pid"
e2e_wait 30 "the kept reminders brought back, in the log" e2e_log_has "Brought back 2 reminders"
grep -q "$typed" "$kept" && grep -q "$title" "$kept" || e2e_fail "brought back, and no longer kept"
e2e_open_popover
if ((atspi)); then
    # The first of them in the list (due first) is shown whole: its row, with its failure's
    # buttons, lies inside the popover's window.
    row_whole() {
        local X Y WIDTH HEIGHT SCREEN WINDOW x y w h
        e2e_atspi "$title" || return 1
        read -r x y w h <<<"$E2E_FOUND"
        eval "$(xdotool getwindowgeometry --shell "$(e2e_windows "^Tidemark$" | head -n 1)")"
        ((y >= Y && y + h <= Y + HEIGHT))
    }
    e2e_wait 60 "the row of \"$title\" brought back, whole in the popover" row_whole
fi
e2e_shot restored-rows
if ((atspi)); then
    # The other one further down, where the wheel takes the list; opened again, the popover
    # shows the first of them again.
    eval "$(xdotool getwindowgeometry --shell "$(e2e_windows "^Tidemark$" | head -n 1)")"
    e2e_pointer_to $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    wheel_to_typed() {
        e2e_atspi "$typed" && return 0
        xdotool click --repeat 3 5
        e2e_atspi "$typed"
    }
    e2e_wait 60 "a row of \"$typed\" brought back, further down" wheel_to_typed
    e2e_close_popover
    e2e_open_popover
    e2e_wait 60 "the row of \"$title\" whole in the popover opened again" row_whole
fi

if ((atspi)); then
    # The store takes the reminder now: Try Again on its row saves it.
    e2e_sql "DROP TRIGGER refuseInsert;"
    saved() { [[ $(e2e_sql "SELECT count(*) FROM CDReminder WHERE title = '$title'") == 1 ]]; }
    # Try Again is drawn in the row, at its start, above the row's bottom padding (less on a
    # selected row, which a click beside the button makes it): a click at each height it may
    # have, the row looked up again each time, until the reminder is in the file.
    offsets=(24 19 28 15)
    attempt=0
    try_again_on_row() {
        saved && return 0
        local x y w h
        e2e_atspi "$title" || return 1
        read -r x y w h <<<"$E2E_FOUND"
        e2e_click_at $((x + 30)) $((y + h - offsets[attempt % ${#offsets[@]}]))
        attempt=$((attempt + 1))
        saved
    }
    e2e_wait 60 "Try Again on the row of \"$title\"" try_again_on_row
    e2e_wait 60 "\"$title\" saved after Try Again" saved
    saved_left_file() { ! grep -q "$title" "$kept"; }
    e2e_wait 30 "\"$title\" gone from the kept file once saved" saved_left_file
    grep -q "$typed" "$kept" || e2e_fail "the typed title left the kept file unsaved"
    e2e_shot saved-again

    choose_quit
    e2e_wait 60 "the question naming \"$typed\"" e2e_atspi "“$typed”"
    e2e_not_atspi "“$title”" || e2e_fail "the question names the reminder saved meanwhile"
    e2e_click_named "Quit Anyway" push-button
    e2e_wait 30 "the program ending after Quit Anyway" e2e_ended "$pid"
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || e2e_fail "exit status $status after Quit Anyway"
    [[ ! -e $kept ]] || e2e_fail "Quit Anyway kept what the person let go"
    echo "e2e: both came back after SIGTERM; Try Again saved one; Quit Anyway kept nothing"
else
    e2e_stop "$pid"
fi
e2e_end

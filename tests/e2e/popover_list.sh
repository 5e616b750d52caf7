#!/usr/bin/env bash
# The popover's list end to end, on a virtual X display with its own session and
# accessibility buses, in a new home: a reminder seeded in the local store is listed (its row
# found by its accessible name over AT-SPI) after a click on the status icon; Delete completes
# it in the store, Ctrl+Z brings it back, Ctrl+Shift+Z completes it again; Select All and
# Remove All from the header's action menu complete it and a second one in one step that
# Ctrl+Z takes back; a rename in the row is let go by Escape and kept by Return and by a click
# elsewhere; a click elsewhere closes the panel.
#
#   tests/e2e/popover_list.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: popover_list.sh PATH_TO_TIDEMARK}
here=$(cd "$(dirname "$0")" && pwd)

source "$here/lib/e2e.sh"
e2e_require_atspi
e2e_begin "$@"

title="Water the plants before noon"
mkdir -p "$(dirname "$E2E_STORE")"
now=$(date +%s)
e2e_sql <<SQL
CREATE TABLE CDReminder (pk INTEGER PRIMARY KEY, completionDate REAL, dueDate REAL,
    identifier TEXT, isCompleted INTEGER NOT NULL DEFAULT 0 CHECK (isCompleted IN (0, 1)),
    startDate REAL, title TEXT);
CREATE INDEX CDReminder_identifier ON CDReminder (identifier);
PRAGMA user_version = 1;
INSERT INTO CDReminder (identifier, title, startDate, dueDate)
    VALUES ('e2e-popover-1', '$title', $((now - 60)), $((now + 7200)));
INSERT INTO CDReminder (identifier, title, startDate, dueDate)
    VALUES ('e2e-popover-2', 'Post the letters', $((now - 60)), $((now + 9000)));
SQL

completed() {
    [[ $(e2e_sql "SELECT completionDate IS NOT NULL FROM CDReminder WHERE identifier = 'e2e-popover-1'" 2>/dev/null) == 1 ]]
}
not_completed() {
    [[ $(e2e_sql "SELECT completionDate IS NULL FROM CDReminder WHERE identifier = 'e2e-popover-1'" 2>/dev/null) == 1 ]]
}
popover_shown() { e2e_shown "^Tidemark$"; }
popover_hidden() { e2e_hidden "^Tidemark$"; }
row=""
row_listed() { row=$(/usr/bin/python3 "$here/atspi_find.py" "$title" 2>/dev/null); }

# The accessibility bus first, so that the program finds it as it starts.
/usr/bin/python3 "$here/atspi_find.py" "" >/dev/null 2>&1 || true

# As at login, so that the popover waits for the click.
e2e_start app "$app" --launched-at-login
pid=$E2E_PID
e2e_wait_for_status_bar "$pid"
popover_shown && e2e_fail "the popover is open before the click"

# The status item stands at the right end of the status bar.
bar=$(e2e_windows "$E2E_STRIP_TITLE" | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$bar")"
icon_x=$((X + WIDTH - 14))
icon_y=$((Y + HEIGHT / 2))
xdotool mousemove "$icon_x" "$icon_y" click 1
e2e_wait 30 "the popover opening on a click on the icon" popover_shown
e2e_wait 60 "a row named \"$title\" over AT-SPI" row_listed
echo "e2e: row listed at $row"

# The header's action menu takes the keyboard without closing the panel.
button=""
button_found() { button=$(/usr/bin/python3 "$here/atspi_find.py" "Actions" 2>/dev/null); }
# The menu is one more window on screen (the button's tooltip is not). Once it has closed,
# the pointer leaves the button for the header's title: resting there, it would bring the
# button's tooltip up a moment later, which takes the next click meant for a row.
menu_open() { e2e_popup_open; }
menu_closed() {
    e2e_popup_closed || return 1
    xdotool mousemove $((button_x - 100)) $((button_y + button_h / 2))
}
e2e_wait 30 "a button named \"Actions\" over AT-SPI" button_found
read -r button_x button_y button_w button_h <<<"$button"
e2e_windows_before_click
xdotool mousemove $((button_x + button_w / 2)) $((button_y + button_h / 2)) click 1
e2e_wait 30 "a click on \"Actions\" opening its menu" menu_open
xdotool key Escape
e2e_wait 30 "Escape closing the action menu" menu_closed
popover_shown || e2e_fail "opening the action menu closed the popover"
echo "e2e: the action menu opened and closed, the popover stayed"

# A click on the row's time selects it (the title would open its field). Delete acts on the
# selection once the popover's remove command has heard of it, a turn later: the key waits
# until the row reads as selected over AT-SPI, whose answer comes from a later turn still
# (sent at once, on a loaded machine it could reach the command before the selection did).
read -r row_x row_y row_w row_h <<<"$row"
e2e_click_clear $((row_x + 24)) $((row_y + 10))
row_selected() { /usr/bin/python3 "$here/atspi_find.py" "$title" "" selected >/dev/null 2>&1; }
e2e_wait 30 "the row selected by the click" row_selected
xdotool key Delete
e2e_wait 30 "Delete completing the reminder in the store" completed
echo "e2e: Delete completed the reminder"
xdotool key ctrl+z
e2e_wait 30 "Ctrl+Z bringing the reminder back" not_completed
echo "e2e: Ctrl+Z brought it back"
xdotool key ctrl+shift+z
e2e_wait 30 "Ctrl+Shift+Z completing the reminder again" completed
echo "e2e: Ctrl+Shift+Z completed it again"

# Select All, then Remove All, from the header's action menu (by its keys: Qt leaves a menu
# out of the accessibility tree, so its entries cannot be clicked by name): both reminders
# completed in one step that Ctrl+Z takes back whole; the menu then reads "Undo Remove" (in
# the screenshot; that name is held by the removal tests of test_menubar_views).
xdotool key ctrl+z
e2e_wait 30 "Ctrl+Z bringing the reminder back once more" not_completed
completed_count() {
    [[ $(e2e_sql "SELECT count(*) FROM CDReminder WHERE completionDate IS NOT NULL" 2>/dev/null) == "$1" ]]
}
open_actions() {
    e2e_windows_before_click
    xdotool mousemove $((button_x + button_w / 2)) $((button_y + button_h / 2)) click 1
    e2e_wait 30 "the action menu opening" menu_open
}
selected() { /usr/bin/python3 "$here/atspi_find.py" "$1" "" selected >/dev/null 2>&1; }
# Up from no entry is the last, Select All; Remove All is the one above it.
open_actions
xdotool key Up Return
e2e_wait 30 "the action menu closing after Select All" menu_closed
e2e_wait 30 "Select All selecting the first reminder" selected "$title"
e2e_wait 30 "Select All selecting the second reminder" selected "Post the letters"
open_actions
e2e_shot remove-all-offered
xdotool key Up Up Return
e2e_wait 30 "Remove All completing both reminders" completed_count 2
e2e_wait 30 "the action menu closing after Remove All" menu_closed
open_actions
e2e_shot undo-remove-after-remove-all
xdotool key Escape
e2e_wait 30 "Escape closing the action menu" menu_closed
xdotool key ctrl+z
e2e_wait 30 "Ctrl+Z bringing both reminders back" completed_count 0
echo "e2e: Remove All completed both reminders in one undoable step"

# Renaming in the list, by F2 on the selected row: Escape lets the rename go (the store keeps
# the title, the row shows it again, the panel stays open); Return keeps one, and so does a
# click elsewhere in the list. Each rename starts from the title as it stands, so one that
# Escape had kept would show in the titles saved after it.
title_is() { [[ $(e2e_sql "SELECT title FROM CDReminder WHERE identifier = 'e2e-popover-1'" 2>/dev/null) == "$1" ]]; }
# row_named TITLE: the row reads TITLE over AT-SPI, as it shows what was typed.
row_named() { /usr/bin/python3 "$here/atspi_find.py" "$1, " >/dev/null 2>&1; }
e2e_wait 30 "the row listed again" row_listed
read -r row_x row_y row_w row_h <<<"$row"
e2e_click_clear $((row_x + 24)) $((row_y + 10))
e2e_wait 30 "the row selected by the click" row_selected
xdotool key F2
xdotool type --delay 40 " XYZ"
e2e_wait 30 "the typed title shown in the row" row_named "$title XYZ"
e2e_shot renaming
xdotool key Escape
e2e_wait 30 "Escape giving the row its title back" row_named "$title"
popover_shown || e2e_fail "Escape in the title's field closed the popover"
title_is "$title" || e2e_fail "the store's title changed: $(e2e_sql "SELECT title FROM CDReminder WHERE identifier = 'e2e-popover-1'")"
e2e_shot rename-let-go
xdotool key F2
xdotool type --delay 40 " today"
e2e_wait 30 "the second rename typed" row_named "$title today"
xdotool key Return
e2e_wait 30 "Return saving the rename (without what Escape let go)" title_is "$title today"
echo "e2e: Escape let a rename go, Return kept the next"
xdotool key F2
xdotool type --delay 40 " too"
e2e_wait 30 "the third rename typed" row_named "$title today too"
other_row=""
other_listed() { other_row=$(/usr/bin/python3 "$here/atspi_find.py" "Post the letters" 2>/dev/null); }
e2e_wait 30 "the other row over AT-SPI" other_listed
read -r other_x other_y other_w other_h <<<"$other_row"
e2e_click_clear $((other_x + 24)) $((other_y + 10))
e2e_wait 30 "a click on another row saving the rename" title_is "$title today too"
echo "e2e: a click elsewhere in the list kept a rename"

# Elsewhere: another program's window. Without a window manager nothing gives it the
# keyboard on a click, so the click is followed by what a click-to-focus manager does.
e2e_start xmessage xmessage -geometry 300x100+100+500 "another program"
other_pid=$E2E_PID
other_shown() { other=$(xdotool search --onlyvisible --class "^Xmessage$" 2>/dev/null | head -n 1); [[ -n $other ]]; }
other=""
e2e_wait 30 "the other program's window" other_shown
xdotool mousemove 150 520 click 1
xdotool windowfocus "$other" || true
e2e_wait 30 "a click elsewhere closing the popover" popover_hidden
kill "$other_pid" 2>/dev/null || true
echo "e2e: a click elsewhere closed the popover"

kill -TERM "$pid"
wait "$pid" || true
pid=""

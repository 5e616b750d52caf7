#!/usr/bin/env bash
# The desktop's own settings programs from the notification pane, on Xfce (XDG_CURRENT_DESKTOP
# XFCE), with stand-ins for the settings programs of several desktops on the program's PATH
# (and nothing else there):
#   - "Notification Settings" runs Xfce's xfce4-notifyd-config, which opens: no failure shown;
#   - "Sound Settings" runs pavucontrol (Xfce's mixer), which ends with status 1: what to do
#     is shown under the button, the program and its status are logged;
#   - KDE's kcmshell5 and GNOME's control centre, on the PATH too, never run;
#   - without pavucontrol, the pane says how to install it.
# The pane is read over AT-SPI.
#
#   tests/e2e/settings_tools.sh PATH_TO_TIDEMARK
set -euo pipefail

app=${1:?usage: settings_tools.sh PATH_TO_TIDEMARK}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"

e2e_require_atspi
e2e_begin "$@"

# --- The world before the start ---------------------------------------------------------

e2e_settings_notifying
fakes=$E2E_HOME/fake-settings-programs
ran=$E2E_HOME/ran
mkdir -p "$fakes"
: >"$ran"
# fake NAME [BODY]: a stand-in settings program NAME that notes how it was started.
fake() {
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n%s\n' "$1" "$ran" "${2:-}" >"$fakes/$1"
    chmod +x "$fakes/$1"
}
fake xfce4-notifyd-config
fake pavucontrol "exit 1"
fake kcmshell5
fake systemsettings
fake gnome-control-center

ran_has() { grep -qx -- "$1" "$ran"; }

# --- The program --------------------------------------------------------------------------

e2e_notification_server
e2e_start_atspi
e2e_start app env PATH="$fakes" XDG_CURRENT_DESKTOP=XFCE "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"

e2e_open_settings
e2e_click_named Notifications page-tab
# Allowed by the switch, so that the checklist with both buttons shows.
if ! e2e_atspi "Sound Settings" push-button; then
    e2e_click_named "Allow notifications" check-box
fi
e2e_wait 60 "the \"Sound Settings\" button" e2e_atspi "Sound Settings" push-button
e2e_shot notifications-tab

e2e_click_named "Notification Settings" push-button
e2e_wait 60 "xfce4-notifyd-config started" ran_has "xfce4-notifyd-config "
e2e_click_named "Sound Settings" push-button
e2e_wait 60 "pavucontrol's failure under its button" \
    e2e_atspi "The sound settings couldn't be opened. Try again, or open them from your desktop's menu."
e2e_wait 30 "pavucontrol's failure in the log" \
    e2e_log_has "The sound settings could not be opened: pavucontrol ended with status 1."
e2e_not_atspi "The notification settings couldn't be opened" \
    || e2e_fail "a failure is shown under Notification Settings"
e2e_shot sound-settings-failed
e2e_say "Xfce's notification settings opened; pavucontrol's status 1 is shown and logged"

rm "$fakes/pavucontrol"
e2e_click_named "Sound Settings" push-button
e2e_wait 60 "the failure naming pavucontrol's package" \
    e2e_atspi "Xfce's sound settings are in pavucontrol, which is not installed. Install it with “sudo apt install pavucontrol”."
e2e_log_has "sudo apt install pavucontrol" || e2e_fail "the log does not say how to get pavucontrol"
e2e_shot sound-settings-missing
e2e_say "without pavucontrol the pane says how to install it"

for other in kcmshell5 systemsettings gnome-control-center; do
    grep -q "^$other " "$ran" && e2e_fail "another desktop's $other ran: $(cat "$ran")"
done
[[ $(wc -l <"$ran") -eq 2 ]] || e2e_fail "not one start of each of Xfce's programs: $(cat "$ran")"
e2e_say "no other desktop's settings program ran"

e2e_stop "$app_pid"

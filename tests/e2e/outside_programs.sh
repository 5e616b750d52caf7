#!/usr/bin/env bash
# The programs Tidemark starts, with stand-ins on its PATH (and nothing else there) that write
# down the environment they were given: xdg-open (Help in the popover's menu, the user's guide
# in Settings › Other), xdg-email (Send Feedback) and Xfce's notification settings
# (Settings › Notifications). The program runs on X11 whatever the session asks for, and sets
# QT_QPA_PLATFORM=xcb for itself; what it starts runs as the session asked:
#   platform-set    started with QT_QPA_PLATFORM=wayland (and a startup notification's
#                   identifier, which was its own): each program gets QT_QPA_PLATFORM=wayland,
#                   and no identifier;
#   platform-unset  a Wayland session without QT_QPA_PLATFORM: each program gets none;
#   opener-fails    xdg-open exits with status 1, as where the browser chosen is missing: Help
#                   in the popover's menu shows the failure in the popover, the guide's button
#                   in Settings › Other shows it under the button, and the log has both as
#                   errors;
#   no-browser      no desktop entry opens HTML pages (xdg-open would open the guide as text,
#                   in an editor): Help in the popover's menu starts nothing and says in the
#                   popover where the guide is and that a web browser shows it; logged too.
# Every other mode has a web browser's desktop entry in the data home.
# Read over AT-SPI.
#
#   tests/e2e/outside_programs.sh PATH_TO_TIDEMARK platform-set|platform-unset|opener-fails|no-browser
set -euo pipefail

app=${1:?usage: outside_programs.sh PATH_TO_TIDEMARK MODE}
mode=${2:?usage: outside_programs.sh PATH_TO_TIDEMARK platform-set|platform-unset|opener-fails|no-browser}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/e2e.sh"

e2e_require_atspi
e2e_begin "$@"
E2E_NAME="outside_programs ($mode)"

# --- The world before the start ---------------------------------------------------------

e2e_settings_notifying
fakes=$E2E_HOME/fake-programs
written=$E2E_HOME/environments
mkdir -p "$fakes" "$written"
# fake NAME [STATUS]: a stand-in that writes its environment to $written/NAME.N (N counting
# its runs) and ends with STATUS.
fake() {
    cat >"$fakes/$1" <<SH
#!/bin/sh
/usr/bin/env >'$written/$1.part.'\$\$
# Its PATH holds the stand-ins alone.
PATH=/usr/bin:/bin
n=\$(ls '$written' | grep -c '^$1\.[0-9]' || true)
mv '$written/$1.part.'\$\$ '$written/$1.'\$((n + 1))
exit ${2:-0}
SH
    chmod +x "$fakes/$1"
}
opener_status=0
[[ $mode == opener-fails ]] && opener_status=1
fake xdg-open "$opener_status"
# A web browser as the desktop knows one: its entry says it opens HTML pages. Without one, the
# machine's own entries are out of reach too (XDG_DATA_DIRS), whatever it has installed.
no_browser=()
if [[ $mode == no-browser ]]; then
    mkdir -p "$E2E_HOME/no-programs"
    ln -s /usr/share/mime "$E2E_HOME/no-programs/mime"
    no_browser=(XDG_DATA_DIRS="$E2E_HOME/no-programs")
else
    mkdir -p "$XDG_DATA_HOME/applications"
    cat >"$XDG_DATA_HOME/applications/e2e-browser.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Browser
Exec=e2e-browser %u
MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;
ENTRY
fi
fake xdg-email
fake xfce4-notifyd-config

# written_by NAME N: the stand-in NAME ran N times.
written_by() { [[ -f $written/$1.$2 ]]; }
# logged_as_error TEXT: a line of the log at the error level holds TEXT.
logged_as_error() { [[ -f $E2E_LOG ]] && grep -F -- "$1" "$E2E_LOG" | grep -qF "] [error] ["; }

# --- The program --------------------------------------------------------------------------

e2e_notification_server
e2e_start_atspi
# env takes what it unsets before what it sets.
session=(PATH="$fakes" XDG_CURRENT_DESKTOP=XFCE)
case $mode in
    platform-set)
        session+=(QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=wayland-e2e
            DESKTOP_STARTUP_ID=tidemark-e2e_TIME1234)
        ;;
    platform-unset | opener-fails | no-browser)
        session=(-u QT_QPA_PLATFORM "${session[@]}" XDG_SESSION_TYPE=wayland
            WAYLAND_DISPLAY=wayland-e2e)
        ;;
    *) e2e_fail "unknown mode $mode" ;;
esac
e2e_start app env "${session[@]}" "${no_browser[@]}" "$app" --launched-at-login
app_pid=$E2E_PID
e2e_wait_for_status_bar "$app_pid"

# More in the popover's header opens its menu: Settings…, What's New, Help, Quit. Its entries
# are picked with the keys, each Down moving to the next.
open_more_menu() {
    e2e_open_popover
    e2e_windows_before_click
    e2e_click_named More push-button
    e2e_wait 60 "the \"More\" menu" e2e_popup_open
}

# Help in the popover's menu.
open_more_menu
e2e_keys Down Down Down Return
if [[ $mode == no-browser ]]; then
    guide_said() { e2e_atspi "The user's guide needs a web browser, and none is set up. Open the file “$1” in a web browser."; }
    guide=$(cd "$(dirname "$app")/../../share/doc/tidemark" 2>/dev/null && pwd)/guide.html
    e2e_wait 60 "where the guide is, in the popover" guide_said "$guide"
    e2e_wait 30 "the failure in the log" logged_as_error "the desktop has no program for text/html files"
    e2e_shot popover-no-browser
    written_by xdg-open 1 && e2e_fail "xdg-open was started without a web browser for the guide"
    e2e_stop "$app_pid"
    e2e_say "without a web browser Help starts nothing and says in the popover where the guide is"
    exit 0
fi
e2e_wait 60 "xdg-open started for Help" written_by xdg-open 1
if [[ $mode == opener-fails ]]; then
    e2e_wait 60 "the failure in the popover" e2e_atspi "The user's guide couldn't be opened."
    e2e_wait 30 "the failure in the log" logged_as_error "could not be opened: xdg-open ended with status 1"
    e2e_shot popover-failure
    e2e_say "xdg-open's status 1 after Help in the popover's menu shows in the popover and is logged"
fi

# Settings › Other: the user's guide and Send Feedback.
open_more_menu
e2e_keys Down Return
e2e_wait 60 "the settings window" e2e_settings_shown
e2e_click_named Other page-tab
e2e_click_named "Tidemark User's Guide" push-button
e2e_wait 60 "xdg-open started for the guide's button" written_by xdg-open 2
if [[ $mode == opener-fails ]]; then
    _under_the_button() {
        local button failure bx by bw bh fx fy fw fh
        e2e_atspi "Tidemark User's Guide" push-button || return 1
        button=$E2E_FOUND
        e2e_atspi "The user's guide couldn't be opened." || return 1
        failure=$E2E_FOUND
        read -r bx by bw bh <<<"$button"
        read -r fx fy fw fh <<<"$failure"
        ((fy >= by + bh))
    }
    e2e_wait 60 "the failure under the guide's button" _under_the_button
    _logged_twice() {
        (($(grep -F "could not be opened: xdg-open ended with status 1" "$E2E_LOG" \
            | grep -cF "] [error] [") >= 2))
    }
    e2e_wait 30 "the second failure in the log" _logged_twice
    e2e_shot settings-failure
    e2e_say "the guide's button in Settings › Other shows xdg-open's failure under it, logged too"
    e2e_stop "$app_pid"
    exit 0
fi
e2e_click_named "Send Feedback" push-button
e2e_wait 60 "xdg-email started" written_by xdg-email 1
e2e_click_named Notifications page-tab
if ! e2e_atspi "Notification Settings" push-button; then
    e2e_click_named "Allow notifications" check-box
fi
e2e_click_named "Notification Settings" push-button
e2e_wait 60 "xfce4-notifyd-config started" written_by xfce4-notifyd-config 1
e2e_shot started-all

# What each program was given.
faults=()
for given in "$written"/xdg-open.1 "$written"/xdg-open.2 "$written"/xdg-email.1 \
    "$written"/xfce4-notifyd-config.1; do
    what=$(basename "$given")
    platform=$(sed -n 's/^QT_QPA_PLATFORM=//p' "$given")
    if [[ $mode == platform-set ]]; then
        [[ $platform == wayland ]] || faults+=("$what got QT_QPA_PLATFORM=\"$platform\", not wayland")
    elif grep -q '^QT_QPA_PLATFORM=' "$given"; then
        faults+=("$what got QT_QPA_PLATFORM=$platform, which the session did not set")
    fi
    grep -q '^DESKTOP_STARTUP_ID=' "$given" && faults+=("$what got the program's own startup identifier")
    grep -q '^XDG_SESSION_TYPE=wayland$' "$given" || faults+=("$what lost XDG_SESSION_TYPE")
done
if ((${#faults[@]})); then
    fault_list=$(printf '%s; ' "${faults[@]}")
    e2e_fail "${fault_list%; }"
fi
e2e_stop "$app_pid"
e2e_say "Help, the guide, the mail program and the desktop's settings ran with the session's environment"

#!/usr/bin/env bash
# Writes src/app/startup.order: the program's own functions that its starts run, one
# symbol a line, in the order they were first met. The build lays them out together
# at the front of the program's code (src/app/CMakeLists.txt), so that a start touches a few
# hundred KiB of it instead of most of its pages (the kernel maps a touched page's
# neighbours with it, 64 KiB at a time). Names that no longer exist are ignored by the
# linker and new functions go after the listed ones, so a stale list costs memory, never
# correctness: run this again after changes to what the start does.
#
#   bench/startup/make-order.sh [PROGRAM]     (default: build/src/app/tidemark)
#
# Both starts the report measures run under callgrind (valgrind), each on a fresh Xvfb with
# its own session bus, in a home where onboarding and what's new were seen.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=$(realpath "${1:-$root/build/src/app/tidemark}")
out=$root/src/app/startup.order

if [[ -z ${TIDEMARK_ORDER_INNER:-} ]]; then
    for tool in valgrind xvfb-run dbus-run-session; do
        command -v "$tool" >/dev/null || { echo "make-order.sh: $tool is missing" >&2; exit 1; }
    done
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    for start in login user; do
        TIDEMARK_ORDER_INNER=$work/$start xvfb-run -a -s "-screen 0 1920x1080x24" \
            dbus-run-session --config-file="$root/tests/support/dbus/session-bus.conf" -- "$0" "$program"
    done
    # Every function of the program's own object in the order callgrind first met it, the
    # login start's first; each name once.
    python3 - "$program" "$work"/login.*.out "$work"/user.*.out >"$out" <<'PY'
import re, sys
program = sys.argv[1]
seen, order = set(), []
symbol = re.compile(r"^[A-Za-z_][A-Za-z0-9_.$]*$")
for path in sys.argv[2:]:
    objects, functions, current = {}, {}, None
    for line in open(path, errors="replace"):
        m = re.match(r"^(c?ob)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if m:
            if m.group(3):
                objects[m.group(2)] = m.group(3)
            if m.group(1) == "ob":
                current = objects.get(m.group(2))
            continue
        m = re.match(r"^(c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if m:
            if m.group(3):
                functions[m.group(2)] = m.group(3)
            # A name callgrind marks as a recursion ("f'2") is the function's own; names it
            # made up for code without a symbol ("0x...", "(below main)") are left out, but
            # main and the static initialisers (_GLOBAL__sub_I_...) go in like the rest.
            name = re.sub(r"'\d+$", "", functions.get(m.group(2), ""))
            if m.group(1) == "fn" and current == program and symbol.match(name) \
                    and name not in seen:
                seen.add(name)
                order.append(name)
print("\n".join(order))
PY
    echo "make-order.sh: $(wc -l <"$out") functions in ${out#"$root"/}"
    exit 0
fi

# Inside the display and the session: one start, as bench/startup/compare.sh makes it.
export QT_QPA_PLATFORM=xcb TIDEMARK_EXIT_WHEN_SHOWN=1
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
export XDG_STATE_HOME=$home/state XDG_CACHE_HOME=$home/cache
mkdir -p "$XDG_CONFIG_HOME/tidemark"
cat >"$XDG_CONFIG_HOME/tidemark/com.tidemark.Tidemark.settings.json" <<'JSON'
{"com.tidemark.Tidemark.settings": {
    "onboarding": {"lastPresentedVersion": "1.2.5"},
    "whatsNew": {"lastPresentedVersion": "1.2.5"}}}
JSON
arguments=()
[[ $(basename "$TIDEMARK_ORDER_INNER") == login ]] && arguments=(--launched-at-login)
# The first start makes the store; the second, as every later start, reads it.
for run in 1 2; do
    valgrind -q --tool=callgrind --demangle=no \
        --callgrind-out-file="$TIDEMARK_ORDER_INNER.$run.out" "$program" "${arguments[@]}" \
        >/dev/null 2>&1
done
rm -rf "$home"

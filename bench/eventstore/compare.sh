#!/usr/bin/env bash
# Reads one list of 10,000 tasks with our store (on every processor, and held to one) and,
# side by side, lists the same tree with todoman (its cache warm and cold). Prints medians,
# their spread and ratios.
#   bench/eventstore/compare.sh [count]      (build first: scripts/build --target bench_eventstore)
# With TIDEMARK_BENCH_TSV set, the medians are also appended to that file as
# "measure<TAB>value<TAB>unit" lines, for bench/report.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${TIDEMARK_BUILD_DIR:-$root/build}
count=${1:-10000}
runs=${RUNS:-5}
bench="$build/bench/eventstore/bench_eventstore"
[[ -x "$bench" ]] || { echo "missing $bench: run scripts/build --target bench_eventstore" >&2; exit 1; }
todo=$(command -v todo || command -v todoman || true)
[[ -n "$todo" ]] || { echo "todoman is not installed: apt-get install todoman" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list="$work/calendars/bench/tasks"

python3 - "$list" "$count" <<'PY'
import os, sys
path, count = sys.argv[1], int(sys.argv[2])
os.makedirs(path, exist_ok=True)
open(os.path.join(path, "displayname"), "w").write("Tasks\n")
for i in range(count):
    with open(os.path.join(path, f"task-{i:05}.ics"), "w", newline="") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//Bench//EN\r\nBEGIN:VTODO\r\n"
                f"UID:task-{i}\r\nDTSTAMP:20300101T000000Z\r\nCREATED:20300101T000000Z\r\n"
                f"SUMMARY:Task number {i} with a longer title\r\n"
                "DTSTART;TZID=Europe/Berlin:20300101T090000\r\nDUE;TZID=Europe/Berlin:20300101T091500\r\n"
                "STATUS:NEEDS-ACTION\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Task\r\n"
                "TRIGGER;VALUE=DATE-TIME:20300101T081500Z\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
PY

cat > "$work/todoman.py" <<PY
path = "$work/calendars/*/*"
date_format = "%Y-%m-%d"
time_format = "%H:%M"
cache_path = "$work/todoman-cache.sqlite3"
PY
listing="$todo --config $work/todoman.py list"

median_of() { # seconds, one per line, on stdin
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One run of the benchmark program: the seconds of a new store and of the same store again
# (the mean of the iterations Google Benchmark chose), as "new same".
ours_once() { # [command prefix…]
    TIDEMARK_CALENDARS_DIR="$work/calendars" "$@" "$bench" --benchmark_out="$work/ours.json" \
        --benchmark_out_format=json >/dev/null
    python3 - "$work/ours.json" <<'PY'
import json, sys
times = {b["run_name"].split("/")[0]: b["real_time"] / 1000.0  # ms -> s
         for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"}
print(times["BM_FetchListColdStore"], times["BM_FetchListWarmStore"])
PY
}

seconds_of() { # command -> its wall time in seconds
    local TIMEFORMAT=%R
    { time bash -c "$1" >/dev/null 2>&1; } 2>&1
}

# todoman is single-threaded; our store reads on every processor it may use. It runs once
# with all of them and once held to one (taskset -c 0), beside todoman with its cache warm,
# round after round, so that whatever else loads the machine falls on all three alike.
one_core=()
command -v taskset >/dev/null && one_core=(taskset -c 0)
$listing >/dev/null
: >"$work/rounds"
for round in $(seq "$runs"); do
    echo "== round $round of $runs: our store, our store on one core, todoman with its cache warm"
    read -r new same < <(ours_once)
    one=nan
    if ((${#one_core[@]})); then
        read -r one _ < <(ours_once "${one_core[@]}")
    fi
    warm=$(seconds_of "$listing")
    echo "$new $same $one $warm" >>"$work/rounds"
done
echo "== todoman, cold cache (removed before each run)"
cold=$(for _ in $(seq "$runs"); do
    rm -f "$work/todoman-cache.sqlite3"
    seconds_of "$listing"
done | median_of)

python3 - "$work/rounds" "$cold" "$count" "${TIDEMARK_BENCH_TSV:-}" <<'PY'
import math, statistics, sys
rounds = [list(map(float, line.split())) for line in open(sys.argv[1]) if line.strip()]
cold_todoman, count = float(sys.argv[2]), sys.argv[3]
new, same, one, warm = (sorted(column) for column in zip(*rounds))
def median(values):
    return float("nan") if any(math.isnan(v) for v in values) else statistics.median(values)
def spread(values):
    return "-" if math.isnan(median(values)) else f"{values[0]:.3f}-{values[-1]:.3f}"
new_ours, same_ours, one_ours, warm_todoman = map(median, (new, same, one, warm))
print(f"\nmedians of {len(rounds)} rounds for one list of {count} tasks (seconds; min-max)")
print(f"  our store, new store (every file parsed)   {new_ours:8.3f}  {spread(new)}")
print(f"  our store, new store, one core             {one_ours:8.3f}  {spread(one)}")
print(f"  our store, same store again                {same_ours:8.3f}  {spread(same)}")
print(f"  todoman list, cache cold                   {cold_todoman:8.3f}")
print(f"  todoman list, cache warm                   {warm_todoman:8.3f}  {spread(warm)}")
print("ratios")
print(f"  todoman warm / our new store               {warm_todoman / new_ours:8.1f}x")
print(f"  todoman warm / our new store, one core     {warm_todoman / one_ours:8.1f}x")
print(f"  todoman cold / our new store               {cold_todoman / new_ours:8.1f}x")
print(f"  todoman warm / our same store              {warm_todoman / same_ours:8.1f}x")
for what, ours, factor in [("one core", one_ours, 5), ("all cores", new_ours, 10)]:
    goal = "met" if ours < 0.3 and warm_todoman / ours >= factor else "NOT met"
    print(f"goal, {what} (under 0.3 s and at least {factor}x faster than todoman warm): {goal}")
if sys.argv[4]:
    with open(sys.argv[4], "a") as tsv:
        for measure, value in [("our store, new store", new_ours),
                               ("our store, new store, one core", one_ours),
                               ("our store, same store", same_ours),
                               ("todoman list, cache cold", cold_todoman),
                               ("todoman list, cache warm", warm_todoman)]:
            if not math.isnan(value):
                tsv.write(f"eventstore/{measure} ({count} tasks)\t{value}\ts\n")
PY

#!/usr/bin/python3
"""Times a pull as the screen shows it, not as the program paints it.

Run inside an X session where the program's status strip is up. For each of N pulls it
presses on the icon with XTEST, moves down in small steps and reads the screen itself
(GetImage on the root window: under a compositing manager, what the compositor put there)
between the steps:

  first_frame_ms  from the pull's first change (the first move after the pointer went the 10
                  points a pull needs to begin) to the first pixel of the blob on screen
  from_begin_ms   the same from the move that went the 10 points
  from_move_ms    the same from the first move after the press
  card_ms         from the release to the first pixel of the card where it settles

The pointer moves 3 px every 8 ms, as a 125 Hz mouse sends a brisk pull. Then as many held
pulls: a press, one move of 30 px, and the pointer rests:

  held_ms         from that move to the first pixel of the blob on screen (none within
                  --held-timeout seconds: missed)

Prints one line of JSON per pull and, at the end, the medians. The pixels looked at are
found from the strip's place: the rope's column under the icon, and a patch of the card's
left part, which neither the blob nor its time label ever covers.

  on_screen.py [--pulls N] [--pull PX] [--timeout S] [--held-timeout S]
"""
import argparse
import json
import os
import statistics
import sys
import time

from Xlib import X, display
from Xlib.ext import xtest

# The status strip's window title (the string tables' "status_item_window_title").
STRIP_TITLE = "Tidemark: Status Icon"


def find_window(d, title):
    stack = [d.screen().root]
    while stack:
        w = stack.pop()
        try:
            name = w.get_wm_name()
        except Exception:
            name = None
        if name == title:
            return w
        try:
            stack.extend(w.query_tree().children)
        except Exception:
            pass
    return None


def absolute_geometry(d, w):
    g = w.get_geometry()
    pos = w.translate_coords(d.screen().root, 0, 0)
    return -pos.x, -pos.y, g.width, g.height


def grab(root, rect):
    x, y, w, h = rect
    return root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data


def differs(a, b, threshold=24):
    # Any pixel whose channels moved by more than the threshold: antialiasing of a neighbour
    # alone never trips it.
    for i in range(0, min(len(a), len(b)), 4):
        if (abs(a[i] - b[i]) > threshold or abs(a[i + 1] - b[i + 1]) > threshold
                or abs(a[i + 2] - b[i + 2]) > threshold):
            return True
    return False


def wait_for_change(root, rect, baseline, deadline):
    while time.monotonic() < deadline:
        if differs(grab(root, rect), baseline):
            return time.monotonic()
    return None


def wait_back(root, rect, baseline, deadline):
    while time.monotonic() < deadline:
        if not differs(grab(root, rect), baseline):
            return True
        time.sleep(0.01)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pulls", type=int, default=10)
    parser.add_argument("--pull", type=int, default=150)
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("--held-timeout", type=float, default=2.0)
    args = parser.parse_args()

    d = display.Display()
    root = d.screen().root
    deadline = time.monotonic() + 60
    bar = None
    while bar is None and time.monotonic() < deadline:
        bar = find_window(d, STRIP_TITLE)
        if bar is None:
            time.sleep(0.1)
    if bar is None:
        sys.exit("on_screen: no status strip on the display")
    bx, by, bw, bh = absolute_geometry(d, bar)
    # The icon stands at the strip's right end: 9 points of padding and 16 of icon.
    icon_x, icon_y = bx + bw - 17, by + bh // 2
    rope = (icon_x - 1, by + bh + 6, 3, 30)
    card = (bx + bw - 236, by + bh + 16, 26, 20)

    results = []
    for n in range(args.pulls):
        baseline_rope = grab(root, rope)
        baseline_card = grab(root, card)
        xtest.fake_input(d, X.MotionNotify, x=icon_x, y=icon_y)
        d.sync()
        time.sleep(0.2)
        xtest.fake_input(d, X.ButtonPress, 1)
        d.sync()
        time.sleep(0.05)
        first_move = None
        begin_move = None
        first_change = None
        began = False
        first_frame = None
        y = 0
        while y < args.pull:
            y = min(args.pull, y + 3)
            xtest.fake_input(d, X.MotionNotify, x=icon_x, y=icon_y + y)
            d.sync()
            if first_move is None:
                first_move = time.monotonic()
            if began and first_change is None:
                first_change = time.monotonic()
            if not began and y >= 10:
                began = True
                begin_move = time.monotonic()
            step_end = time.monotonic() + 0.008
            while time.monotonic() < step_end:
                if first_frame is None and differs(grab(root, rope), baseline_rope):
                    first_frame = time.monotonic()
        if first_frame is None:
            first_frame = wait_for_change(root, rope, baseline_rope,
                                          time.monotonic() + args.timeout)
        time.sleep(0.2)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        released = time.monotonic()
        card_at = wait_for_change(root, card, baseline_card, released + args.timeout)
        # A frame seen before the pull's first change (a loaded machine merging moves) counts as
        # at once.
        result = {
            "pull": n,
            "first_frame_ms": round(max(0.0, first_frame - first_change) * 1000, 1)
            if first_frame and first_change else None,
            "from_begin_ms": round(max(0.0, first_frame - begin_move) * 1000, 1)
            if first_frame and begin_move else None,
            "from_move_ms": round((first_frame - first_move) * 1000, 1) if first_frame else None,
            "card_ms": round((card_at - released) * 1000, 1) if card_at else None,
        }
        print(json.dumps(result), flush=True)
        results.append(result)
        # Escape lets the card go; the screen is then back as it was before the next pull.
        time.sleep(0.3)
        xtest.fake_input(d, X.KeyPress, d.keysym_to_keycode(0xFF1B))
        xtest.fake_input(d, X.KeyRelease, d.keysym_to_keycode(0xFF1B))
        d.sync()
        wait_back(root, card, baseline_card, time.monotonic() + args.timeout)
        wait_back(root, rope, baseline_rope, time.monotonic() + args.timeout)
        time.sleep(0.5)

    held = []
    for n in range(args.pulls):
        baseline_rope = grab(root, rope)
        baseline_card = grab(root, card)
        xtest.fake_input(d, X.MotionNotify, x=icon_x, y=icon_y)
        d.sync()
        time.sleep(0.2)
        xtest.fake_input(d, X.ButtonPress, 1)
        d.sync()
        time.sleep(0.05)
        xtest.fake_input(d, X.MotionNotify, x=icon_x, y=icon_y + 30)
        d.sync()
        moved = time.monotonic()
        shown = wait_for_change(root, rope, baseline_rope, moved + args.held_timeout)
        result = {"held": n, "held_ms": round((shown - moved) * 1000, 1) if shown else None}
        print(json.dumps(result), flush=True)
        held.append(result)
        xtest.fake_input(d, X.ButtonRelease, 1)
        d.sync()
        # A card, where the pull showed: Escape lets it go.
        time.sleep(0.8)
        xtest.fake_input(d, X.KeyPress, d.keysym_to_keycode(0xFF1B))
        xtest.fake_input(d, X.KeyRelease, d.keysym_to_keycode(0xFF1B))
        d.sync()
        wait_back(root, card, baseline_card, time.monotonic() + args.timeout)
        wait_back(root, rope, baseline_rope, time.monotonic() + args.timeout)
        time.sleep(0.5)

    def median(key, rows=results):
        values = [r[key] for r in rows if r[key] is not None]
        return round(statistics.median(values), 1) if values else None

    summary = {"median_first_frame_ms": median("first_frame_ms"),
               "median_from_begin_ms": median("from_begin_ms"),
               "median_from_move_ms": median("from_move_ms"),
               "median_card_ms": median("card_ms"),
               "missed": sum(1 for r in results if None in r.values()),
               "median_held_ms": median("held_ms", held),
               "held_missed": sum(1 for r in held if r["held_ms"] is None)}
    print(json.dumps(summary))
    # For bench/report: the medians, in seconds, under the configuration's name.
    tsv, label = os.environ.get("TIDEMARK_BENCH_TSV"), os.environ.get("ON_SCREEN_LABEL")
    if tsv and label:
        with open(tsv, "a") as out:
            for key, name in (("median_first_frame_ms", "first_frame"),
                              ("median_held_ms", "held"), ("median_card_ms", "card")):
                if summary[key] is not None:
                    out.write(f"on_screen/{label} [{name}]\t{summary[key] / 1000:.6f}\ts\n")


if __name__ == "__main__":
    main()

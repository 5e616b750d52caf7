#!/usr/bin/python3
"""Looks for an accessible object over AT-SPI whose name starts with a text.

    atspi_find.py TEXT [ROLE [STATE]]
        Exits 0 and prints "x y width height" (screen coordinates) of the first showing
        object whose accessible name starts with TEXT (and whose role is ROLE, as in
        "check-box" or "page-tab", when given and not empty, and which is in STATE, as in
        "selected", when given), in any application on the session's accessibility bus;
        exits 1 when there is none (yet).
"""
import sys

import pyatspi


def find(node, text, role=None, depth=0, state=None, showing=True):
    if node is None or depth > 40:
        return None
    try:
        states = node.getState()
        # Nothing under a hidden widget shows: its subtree (another pane of the settings, a
        # closed popover) is not walked, which spares a search most of its calls over the bus.
        # The application itself (depth 0) says nothing of showing.
        if showing and depth > 0 and not states.contains(pyatspi.STATE_SHOWING):
            return None
        name = node.name or ""
    except Exception:  # an object that went away while we looked
        return None
    if (name.startswith(text) and (not showing or states.contains(pyatspi.STATE_SHOWING))
            and (state is None or states.contains(state))):
        try:
            if role is None or node.getRoleName() == role:
                return node
        except Exception:
            pass
    try:
        count = node.childCount
    except Exception:
        return None
    for i in range(min(count, 500)):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        found = find(child, text, role, depth + 1, state, showing)
        if found is not None:
            return found
    return None


def main():
    text = sys.argv[1]
    role = sys.argv[2].replace("-", " ") if len(sys.argv) > 2 and sys.argv[2] else None
    state = None
    if len(sys.argv) > 3:
        state = getattr(pyatspi, "STATE_" + sys.argv[3].replace("-", "_").upper())
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        found = find(desktop.getChildAtIndex(i), text, role, state=state)
        if found is not None:
            extents = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(extents.x, extents.y, extents.width, extents.height)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""What the X server says of a program's windows, for the scenarios run under a window manager.

    x11_probe.py misplaced PID
        Prints each window of process PID that the window manager keeps (its WM_STATE is
        normal or iconic) on a workspace other than the current one, and exits 1 when there
        is any. A window on every workspace (0xFFFFFFFF) is where the user is.
    x11_probe.py shown PID [EXCEPT_NAME_REGEX]
        Prints each viewable window of process PID (name and geometry), those whose name
        matches EXCEPT_NAME_REGEX aside; exits 1 when there is any.
    x11_probe.py grabs
        Grabs the pointer and the keyboard as another client would, and lets them go: exits
        1, naming which, when a grab is refused because another client holds it.
    x11_probe.py desktop WINDOW
        The workspace of WINDOW (decimal id) as the window manager set it ("all", a number,
        or "none").
    x11_probe.py focused NAME_REGEX [PID]
        Exits 0 when the window with the X input focus (or the top-level window it lies in)
        has a name that matches NAME_REGEX (and belongs to PID, when given).
    x11_probe.py on-top NAME_REGEX OTHER_WINDOW
        Exits 0 when the window named so stands above OTHER_WINDOW (decimal id) in the
        window manager's stacking order (_NET_CLIENT_LIST_STACKING).
    x11_probe.py pointer-in WINDOW
        Exits 0 when the pointer is over WINDOW (decimal id) or a window inside it, and not
        over a window of another client in front of it.
    x11_probe.py corner-clear NAME_REGEX WINDOW
        Exits 0 when no viewable window named so meets the top-right corner of WINDOW's
        frame (the 140 x 32 px where title bars put their buttons); prints both.
    x11_probe.py pointer-in-frame WINDOW
        Exits 0 when the pointer is over the frame that holds WINDOW (its title bar counts),
        nothing in front of it there.
    x11_probe.py apart NAME_REGEX OTHER_NAME_REGEX
        Exits 0 when no viewable window named so meets a viewable window named the other way.
    x11_probe.py frame WINDOW
        The frame holding WINDOW (the window manager's, or WINDOW itself): "X Y WIDTH HEIGHT".

Needs python3-xlib.
"""
import re
import sys

from Xlib import X, Xatom, display, error

ALL_DESKTOPS = 0xFFFFFFFF


def atom(d, name):
    return d.intern_atom(name)


def cardinal(d, window, name):
    try:
        prop = window.get_full_property(atom(d, name), Xatom.CARDINAL)
    except error.BadWindow:
        return None
    return prop.value[0] if prop and len(prop.value) else None


def window_name(d, window):
    try:
        prop = window.get_full_property(atom(d, "_NET_WM_NAME"), atom(d, "UTF8_STRING"))
        if prop:
            return prop.value.decode("utf-8", "replace")
        name = window.get_wm_name()
        return name if isinstance(name, str) else (name or b"").decode("latin-1")
    except error.BadWindow:
        return ""


def wm_state(d, window):
    try:
        prop = window.get_full_property(atom(d, "WM_STATE"), atom(d, "WM_STATE"))
    except error.BadWindow:
        return None
    # 0 withdrawn, 1 normal, 3 iconic
    return prop.value[0] if prop and len(prop.value) else None


def all_windows(d):
    """Every window on the screen, depth first (clients lie inside the frames of a
    reparenting window manager)."""
    found = []
    stack = [d.screen().root]
    while stack:
        window = stack.pop()
        try:
            children = window.query_tree().children
        except error.BadWindow:
            continue
        found.extend(children)
        stack.extend(children)
    return found


def windows_of(d, pid):
    return [w for w in all_windows(d) if cardinal(d, w, "_NET_WM_PID") == pid]


def misplaced(d, pid):
    current = cardinal(d, d.screen().root, "_NET_CURRENT_DESKTOP")
    bad = []
    for window in windows_of(d, pid):
        if wm_state(d, window) not in (1, 3):
            continue
        desktop = cardinal(d, window, "_NET_WM_DESKTOP")
        if desktop is None or desktop == ALL_DESKTOPS or desktop == current:
            continue
        bad.append("%d %r on workspace %d (the current one is %s)"
                   % (window.id, window_name(d, window), desktop, current))
    return bad


def viewable(window):
    try:
        return window.get_attributes().map_state == X.IsViewable
    except error.BadWindow:
        return False


def geometry(d, window):
    try:
        g = window.get_geometry()
        origin = window.translate_coords(d.screen().root, 0, 0)
        return "%dx%d+%d+%d" % (g.width, g.height, -origin.x, -origin.y)
    except error.BadWindow:
        return "?"


def shown(d, pid, except_pattern):
    result = []
    for window in windows_of(d, pid):
        name = window_name(d, window)
        if except_pattern and re.search(except_pattern, name):
            continue
        if viewable(window):
            result.append("%d %r %s" % (window.id, name, geometry(d, window)))
    return result


def grabs(d):
    root = d.screen().root
    refused = []
    pointer = root.grab_pointer(False, X.ButtonPressMask, X.GrabModeAsync, X.GrabModeAsync,
                                X.NONE, X.NONE, X.CurrentTime)
    if pointer != X.GrabSuccess:
        refused.append("pointer (status %d)" % pointer)
    keyboard = root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
    if keyboard != X.GrabSuccess:
        refused.append("keyboard (status %d)" % keyboard)
    d.ungrab_pointer(X.CurrentTime)
    d.ungrab_keyboard(X.CurrentTime)
    d.sync()
    return refused


def top_level(d, window):
    """The client window holding `window`: itself or the nearest ancestor with WM_STATE."""
    root = d.screen().root
    while window and window.id != root.id:
        if wm_state(d, window) is not None or cardinal(d, window, "_NET_WM_PID") is not None:
            return window
        try:
            window = window.query_tree().parent
        except error.BadWindow:
            return None
    return None


def focused(d, pattern, pid):
    focus = d.get_input_focus().focus
    if not hasattr(focus, "id"):
        return False
    window = top_level(d, focus)
    return (window is not None and re.search(pattern, window_name(d, window)) is not None
            and (pid is None or cardinal(d, window, "_NET_WM_PID") == pid))


def on_top(d, pattern, other_id):
    root = d.screen().root
    prop = root.get_full_property(atom(d, "_NET_CLIENT_LIST_STACKING"), Xatom.WINDOW)
    order = list(prop.value) if prop else []
    if other_id not in order:
        return False
    for wid in order[order.index(other_id) + 1:]:
        if re.search(pattern, window_name(d, d.create_resource_object("window", wid))):
            return True
    return False


def pointer_in(d, window_id):
    # The deepest window under the pointer, then up to the client that holds it.
    window = d.screen().root
    while True:
        child = window.query_pointer().child
        if not child or child == X.NONE:
            break
        window = child
    client = top_level(d, window)
    return client is not None and client.id == window_id


def outer(d, window):
    """The child of the root that holds `window`: a reparenting window manager's frame."""
    root = d.screen().root
    while True:
        parent = window.query_tree().parent
        if not parent or parent.id == root.id:
            return window
        window = parent


def rect_of(d, window):
    g = window.get_geometry()
    origin = window.translate_coords(d.screen().root, 0, 0)
    return (-origin.x, -origin.y, g.width, g.height)


def meets(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def corner_clear(d, pattern, window_id):
    frame = rect_of(d, outer(d, d.create_resource_object("window", window_id)))
    corner = (frame[0] + frame[2] - 140, frame[1], 140, 32)
    lines = ["frame %d,%d %dx%d; corner %d,%d %dx%d" % (frame + corner)]
    clear = True
    for window in all_windows(d):
        if not viewable(window) or not re.search(pattern, window_name(d, window)):
            continue
        rect = rect_of(d, window)
        lines.append("%r at %d,%d %dx%d" % ((window_name(d, window),) + rect))
        if meets(rect, corner):
            clear = False
    return clear, lines


def pointer_in_frame(d, window_id):
    frame = outer(d, d.create_resource_object("window", window_id))
    child = d.screen().root.query_pointer().child
    return bool(child) and child != X.NONE and child.id == frame.id


def named_rects(d, pattern):
    return [(window_name(d, w), rect_of(d, w)) for w in all_windows(d)
            if viewable(w) and re.search(pattern, window_name(d, w))]


def apart(d, pattern, other):
    ours, theirs = named_rects(d, pattern), named_rects(d, other)
    lines = ["%r at %d,%d %dx%d" % ((n,) + r) for n, r in ours + theirs]
    return not any(meets(a, b) for _, a in ours for _, b in theirs), lines


def main():
    d = display.Display()
    command = sys.argv[1]
    if command == "misplaced":
        bad = misplaced(d, int(sys.argv[2]))
        print("\n".join(bad))
        return 1 if bad else 0
    if command == "shown":
        found = shown(d, int(sys.argv[2]), sys.argv[3] if len(sys.argv) > 3 else None)
        print("\n".join(found))
        return 1 if found else 0
    if command == "grabs":
        refused = grabs(d)
        if refused:
            print("another client holds the " + " and the ".join(refused))
        return 1 if refused else 0
    if command == "desktop":
        desktop = cardinal(d, d.create_resource_object("window", int(sys.argv[2])),
                           "_NET_WM_DESKTOP")
        print("none" if desktop is None else "all" if desktop == ALL_DESKTOPS else desktop)
        return 0
    if command == "focused":
        pid = int(sys.argv[3]) if len(sys.argv) > 3 else None
        return 0 if focused(d, sys.argv[2], pid) else 1
    if command == "on-top":
        return 0 if on_top(d, sys.argv[2], int(sys.argv[3])) else 1
    if command == "pointer-in":
        return 0 if pointer_in(d, int(sys.argv[2])) else 1
    if command == "corner-clear":
        clear, lines = corner_clear(d, sys.argv[2], int(sys.argv[3]))
        print("; ".join(lines))
        return 0 if clear else 1
    if command == "pointer-in-frame":
        return 0 if pointer_in_frame(d, int(sys.argv[2])) else 1
    if command == "apart":
        ok, lines = apart(d, sys.argv[2], sys.argv[3])
        print("; ".join(lines))
        return 0 if ok else 1
    if command == "frame":
        print("%d %d %d %d" % rect_of(d, outer(d, d.create_resource_object("window", int(sys.argv[2])))))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())

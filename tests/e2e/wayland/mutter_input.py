#!/usr/bin/python3
"""A person's pointer and keyboard in a GNOME Wayland session (gnome-shell or mutter): input
sent through mutter's RemoteDesktop D-Bus interface enters the compositor where a real
device's would, so mutter routes it to Wayland and Xwayland windows alike with its own
pointer, focus and stacking. (XTEST inside Xwayland would reach X clients directly.)

Absolute pointer motion needs a screen-cast stream of the monitor (its coordinates are the
stream's), so a ScreenCast session is tied to the RemoteDesktop one; pipewire must run.

Reads commands from standard input, one a line, and writes "done N COMMAND" (or
"error N COMMAND: why") to standard output once mutter has taken them; the same commands as
kwin_input.c:
  move X Y | press B | release B | click B | key NAME… (NAME+NAME… held together) | type TEXT
"""
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

BUTTONS = {"left": 0x110, "1": 0x110, "right": 0x111, "3": 0x111, "middle": 0x112, "2": 0x112}
KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "BackSpace": 0xFF08,
           "space": 0x20, "Delete": 0xFFFF, "Up": 0xFF52, "Down": 0xFF54, "Left": 0xFF51,
           "Right": 0xFF53, "Home": 0xFF50, "End": 0xFF57, "super": 0xFFEB, "ctrl": 0xFFE3,
           "alt": 0xFFE9, "shift": 0xFFE1, "F4": 0xFFC1}


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and 0x20 <= ord(name) < 0x7F:
        return ord(name)
    raise ValueError("unknown key")


class Input:
    def __init__(self):
        dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
        bus = dbus.SessionBus()
        desktop = dbus.Interface(
            bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
            "org.gnome.Mutter.RemoteDesktop")
        session_path = desktop.CreateSession()
        session_object = bus.get_object("org.gnome.Mutter.RemoteDesktop", session_path)
        self.session = dbus.Interface(session_object, "org.gnome.Mutter.RemoteDesktop.Session")
        session_id = dbus.Interface(session_object, "org.freedesktop.DBus.Properties").Get(
            "org.gnome.Mutter.RemoteDesktop.Session", "SessionId")
        cast = dbus.Interface(
            bus.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast"),
            "org.gnome.Mutter.ScreenCast")
        cast_path = cast.CreateSession({"remote-desktop-session-id": session_id})
        cast_session = dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", cast_path),
                                      "org.gnome.Mutter.ScreenCast.Session")
        # The virtual monitor of a headless session is Meta-0; the pointer is drawn into the
        # stream (cursor mode 1, embedded) as on the screen.
        self.stream = cast_session.RecordMonitor("Meta-0", {"cursor-mode": dbus.UInt32(1)})
        stream_object = bus.get_object("org.gnome.Mutter.ScreenCast", self.stream)
        loop = GLib.MainLoop()
        started = {}

        def stream_added(node):
            started["node"] = int(node)
            loop.quit()

        stream_object.connect_to_signal("PipeWireStreamAdded", stream_added,
                                        dbus_interface="org.gnome.Mutter.ScreenCast.Stream")
        self.session.Start()
        # Absolute motion is refused until the stream runs; pipewire may take a while.
        GLib.timeout_add_seconds(120, loop.quit)
        loop.run()
        if "node" not in started:
            raise SystemExit("mutter_input: the screen-cast stream never started (is pipewire running?)")

    def key(self, sym, down):
        self.session.NotifyKeyboardKeysym(dbus.UInt32(sym), down)

    def run(self, line):
        command, _, rest = line.partition(" ")
        if command == "move":
            x, y = (float(v) for v in rest.split())
            self.session.NotifyPointerMotionAbsolute(self.stream, dbus.Double(x), dbus.Double(y))
        elif command in ("press", "release", "click"):
            if rest not in BUTTONS:
                raise ValueError("unknown button")
            button = dbus.Int32(BUTTONS[rest])
            if command != "release":
                self.session.NotifyPointerButton(button, True)
            if command == "click":
                time.sleep(0.06)
            if command != "press":
                self.session.NotifyPointerButton(button, False)
        elif command == "key":
            for keys in rest.split():
                syms = [keysym(name) for name in keys.split("+")]
                for sym in syms:
                    self.key(sym, True)
                    time.sleep(0.03)
                for sym in reversed(syms):
                    self.key(sym, False)
                    time.sleep(0.02)
        elif command == "type":
            # mutter finds the key and the shift level of each keysym itself.
            for character in rest:
                sym = keysym(character)
                self.key(sym, True)
                time.sleep(0.02)
                self.key(sym, False)
                time.sleep(0.03)
        else:
            raise ValueError("unknown command")


def main():
    sys.stdout.reconfigure(line_buffering=True)
    device = Input()
    print("ready")
    for count, line in enumerate(sys.stdin, start=1):
        line = line.rstrip("\n")
        try:
            device.run(line)
            print("done %d %s" % (count, line))
        except (ValueError, dbus.DBusException) as error:
            print("error %d %s: %s" % (count, line, error))


if __name__ == "__main__":
    main()

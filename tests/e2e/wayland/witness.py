#!/usr/bin/python3
"""Another program beside Tidemark: a native Wayland window (GTK 3 with GDK_BACKEND=wayland)
that records what reaches it, so a test can tell whether a person's click or key got there.

  witness.py LOG [--title TITLE] [--maximize] [--server-decorations]

Each line of LOG is one thing that happened to the window:
  shown                          mapped on screen
  size W H                       its size, its own title bar included (not the compositor's)
  maximized yes|no               its maximised state as the compositor told it
  focus in|out                   the keyboard focus came or went
  press BUTTON X Y               a button press in the window's body, window coordinates
  key NAME                       a key press (GDK key name: a, Return, ...)
  close-button X Y W H           the title bar's close button, window coordinates (client
                                 decorations only; the compositor draws the other kind)
  close-request                  the title bar's close button (or the compositor) asked it to close
The process ends when the window closes.

By default the title bar is the window's own (client decorations, as GNOME's programs draw
it). With --server-decorations the compositor draws it, as KWin does for KDE's programs.
"""
import argparse
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


class Witness:
    def __init__(self, log, title, maximize, server_decorations):
        self.log = open(log, "a", buffering=1)
        self.window = Gtk.Window(title=title)
        self.window.set_default_size(720, 480)
        if not server_decorations:
            bar = Gtk.HeaderBar(title=title, show_close_button=True)
            self.window.set_titlebar(bar)
            self.bar = bar
        else:
            self.bar = None
        body = Gtk.EventBox()
        body.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)
        body.connect("button-press-event", self.on_press)
        label = Gtk.Label(label="%s: every click and key here is recorded" % title)
        body.add(label)
        self.window.add(body)
        self.window.add_events(Gdk.EventMask.KEY_PRESS_MASK | Gdk.EventMask.FOCUS_CHANGE_MASK)
        self.window.connect("key-press-event", self.on_key)
        self.window.connect("focus-in-event", lambda *_: self.write("focus in"))
        self.window.connect("focus-out-event", lambda *_: self.write("focus out"))
        self.window.connect("window-state-event", self.on_state)
        self.window.connect("configure-event", self.on_configure)
        self.window.connect("map-event", self.on_map)
        self.window.connect("delete-event", self.on_delete)
        self.window.connect("destroy", lambda *_: Gtk.main_quit())
        self.maximized = None
        self.size = None
        self.close_button = None
        if maximize:
            self.window.maximize()
        self.window.show_all()
        # Layout settles after the last configure; a look every 200 ms catches where it ends.
        GLib.timeout_add(200, lambda: self.report_layout() or True)

    def write(self, line):
        self.log.write(line + "\n")

    def on_press(self, widget, event):
        if event.type == Gdk.EventType.BUTTON_PRESS:
            x, y = widget.translate_coordinates(self.window, int(event.x), int(event.y))
            self.write("press %d %d %d" % (event.button, x, y))
        return False

    def on_key(self, widget, event):
        self.write("key %s" % Gdk.keyval_name(event.keyval))
        return True

    def on_state(self, widget, event):
        maximized = bool(event.new_window_state & Gdk.WindowState.MAXIMIZED)
        if maximized != self.maximized:
            self.maximized = maximized
            self.write("maximized %s" % ("yes" if maximized else "no"))
        GLib.idle_add(self.report_layout)
        return False

    def on_configure(self, widget, event):
        GLib.idle_add(self.report_layout)
        return False

    def on_map(self, widget, event):
        self.write("shown")
        GLib.idle_add(self.report_layout)
        return False

    def on_delete(self, widget, event):
        self.write("close-request")
        return False

    def report_layout(self):
        """The window's size and its close button, each time they change (after layout)."""
        # The whole window, its own title bar included (get_size() leaves that out).
        width, height = self.window.get_allocated_width(), self.window.get_allocated_height()
        if (width, height) != self.size:
            self.size = (width, height)
            self.write("size %d %d" % (width, height))
        button = self.find_close_button(self.bar) if self.bar else None
        if button is not None and not getattr(self, "close_watched", False):
            # Where the pointer is over it: a press that comes with the motion entering a
            # surface may go to the surface left behind, so a click waits for this.
            self.close_watched = True
            button.connect("enter-notify-event", lambda *_: self.write("close-pointer in"))
            button.connect("leave-notify-event", lambda *_: self.write("close-pointer out"))
        if button is not None and button.get_mapped():
            allocation = button.get_allocation()
            x, y = button.translate_coordinates(self.window, 0, 0)
            place = (x, y, allocation.width, allocation.height)
            if place != self.close_button:
                self.close_button = place
                self.write("close-button %d %d %d %d" % place)
        return False

    def find_close_button(self, widget):
        if isinstance(widget, Gtk.Button) and widget.get_style_context().has_class("close"):
            return widget
        if isinstance(widget, Gtk.Container):
            # The title bar's own buttons are internal children: forall() lists them,
            # get_children() does not.
            children = []
            widget.forall(children.append)
            for child in children:
                found = self.find_close_button(child)
                if found is not None:
                    return found
        return None


def main():
    GLib.set_prgname("tidemark-witness")
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("log")
    parser.add_argument("--title", default="Witness")
    parser.add_argument("--maximize", action="store_true")
    parser.add_argument("--server-decorations", action="store_true")
    arguments = parser.parse_args()
    if Gdk.Display.get_default() is None or "Wayland" not in type(Gdk.Display.get_default()).__name__:
        sys.exit("witness: no Wayland display (GDK_BACKEND=wayland and WAYLAND_DISPLAY set?)")
    Witness(arguments.log, arguments.title, arguments.maximize, arguments.server_decorations)
    Gtk.main()


if __name__ == "__main__":
    main()

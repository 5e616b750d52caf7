#!/usr/bin/python3
"""What a desktop gives the pictures of scripts/pictures beside the window manager.

    pictures-desktop.py backdrop TOP_COLOUR BOTTOM_COLOUR
        The wallpaper: a gradient from top to bottom (#rrggbb), set on the root window and
        named in _XROOTPMAP_ID, where a compositing window manager (xfwm4) takes it from, as a
        desktop program (xfdesktop) leaves it.

    pictures-desktop.py portal light|dark READY_FILE
        The settings portal, as far as the look goes: owns org.freedesktop.portal.Desktop on the
        session bus and answers org.freedesktop.portal.Settings as xdg-desktop-portal does for a
        desktop whose person chose that style (org.freedesktop.appearance color-scheme 1,
        prefers dark, or 2, prefers light). Touches READY_FILE once the name is owned.
"""
import sys


def backdrop(top, bottom):
    from Xlib import X, Xatom, display

    screen_display = display.Display()
    screen = screen_display.screen()
    root = screen.root
    width, height = screen.width_in_pixels, screen.height_in_pixels
    pixmap = root.create_pixmap(width, height, screen.root_depth)
    colormap = screen.default_colormap
    first = [int(top[i:i + 2], 16) for i in (1, 3, 5)]
    last = [int(bottom[i:i + 2], 16) for i in (1, 3, 5)]
    band = 4
    for y in range(0, height, band):
        t = y / max(1, height - 1)
        red, green, blue = [round((a + (b - a) * t) * 257) for a, b in zip(first, last)]
        gc = pixmap.create_gc(foreground=colormap.alloc_color(red, green, blue).pixel)
        pixmap.fill_rectangle(gc, 0, y, width, band)
        gc.free()
    for name in ("_XROOTPMAP_ID", "ESETROOT_PMAP_ID"):
        root.change_property(screen_display.intern_atom(name), Xatom.PIXMAP, 32, [pixmap.id])
    root.change_attributes(background_pixmap=pixmap)
    root.clear_area(0, 0, width, height)
    # The pixmap outlives this client, as a wallpaper program's does.
    screen_display.set_close_down_mode(X.RetainPermanent)
    screen_display.sync()
    screen_display.close()


NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SETTINGS = "org.freedesktop.portal.Settings"
APPEARANCE = "org.freedesktop.appearance"


def portal(style, ready):
    import dbus
    import dbus.service
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    not_found = "org.freedesktop.portal.Error.NotFound"

    class Settings(dbus.service.Object):
        def __init__(self, bus, scheme):
            super().__init__(bus, PATH)
            self.values = {APPEARANCE: {"color-scheme": dbus.UInt32(scheme)}}

        def _value(self, namespace, key):
            if key not in self.values.get(namespace, {}):
                raise dbus.exceptions.DBusException("Requested setting not found",
                                                    name=not_found)
            return self.values[namespace][key]

        @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
        def Read(self, namespace, key):
            # The first version of the interface wraps the value in one more variant.
            value = self._value(namespace, key)
            return type(value)(value, variant_level=2)

        @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v")
        def ReadOne(self, namespace, key):
            return self._value(namespace, key)

        @dbus.service.method(SETTINGS, in_signature="as", out_signature="a{sa{sv}}")
        def ReadAll(self, namespaces):
            def wanted(namespace):
                return not namespaces or any(
                    namespace == p or (p.endswith("*") and namespace.startswith(p[:-1]))
                    for p in namespaces)
            return {n: dbus.Dictionary(v, signature="sv")
                    for n, v in self.values.items() if wanted(n)}

        @dbus.service.signal(SETTINGS, signature="ssv")
        def SettingChanged(self, namespace, key, value):
            pass

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
        def Get(self, interface, prop):
            if interface == SETTINGS and prop == "version":
                return dbus.UInt32(2)
            raise dbus.exceptions.DBusException(
                "No such property", name="org.freedesktop.DBus.Error.InvalidArgs")

        @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
        def GetAll(self, interface):
            return {"version": dbus.UInt32(2)} if interface == SETTINGS else {}

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus)
    settings = Settings(bus, 1 if style == "dark" else 2)
    open(ready, "w").close()
    GLib.MainLoop().run()
    del name, settings


def main(argv):
    if len(argv) == 4 and argv[1] == "backdrop":
        backdrop(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "portal" and argv[2] in ("light", "dark"):
        portal(argv[2], argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

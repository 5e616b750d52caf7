#!/usr/bin/python3
"""What KWin shows and manages, asked over its own D-Bus interfaces.

  kwin.py shot OUT.png      the composited screen (Wayland and X windows alike) through
                            org.kde.KWin.ScreenShot2, as spectacle takes it
  kwin.py windows KWIN_LOG  KWin's managed windows, one JSON object a line, through a KWin
                            script whose print() lands in KWin's output (KWIN_LOG)

KWin answers callers without a desktop file of theirs only with
KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 in its environment.
"""
import json
import os
import sys
import tempfile
import threading
import time

import dbus


def shot(out):
    from PIL import Image

    bus = dbus.SessionBus()
    screenshot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    chunks = []

    def drain():
        with os.fdopen(read_end, "rb") as pipe:
            while True:
                chunk = pipe.read(1 << 20)
                if not chunk:
                    break
                chunks.append(chunk)

    reader = threading.Thread(target=drain)
    reader.start()
    options = {"include-cursor": dbus.Boolean(True, variant_level=1),
               "native-resolution": dbus.Boolean(True, variant_level=1)}
    result = screenshot.CaptureWorkspace(options, dbus.types.UnixFd(write_end), timeout=60)
    os.close(write_end)
    reader.join(60)
    data = b"".join(chunks)
    width, height = int(result["width"]), int(result["height"])
    stride, image_format = int(result["stride"]), int(result["format"])
    # QImage formats: 4-6 are 32-bit BGRA in memory, 16-18 RGBA.
    if image_format in (4, 5, 6):
        raw = "BGRA"
    elif image_format in (16, 17, 18):
        raw = "RGBA"
    else:
        sys.exit("kwin.py: a screenshot in QImage format %d, which this reader does not know" % image_format)
    Image.frombuffer("RGBA", (width, height), data, "raw", raw, stride, 1).convert("RGB").save(out)


SCRIPT = """
var windows = workspace.clientList();
for (var i = 0; i < windows.length; i++) {
    var w = windows[i], f = w.frameGeometry, c = w.clientSize || {width: -1, height: -1};
    print("%(tag)s " + JSON.stringify({
        caption: w.caption, resourceClass: String(w.resourceClass), pid: w.pid,
        x11: w.windowId > 0, desktopWindow: w.desktopWindow, dock: w.dock,
        normal: w.normalWindow, notification: w.notification || w.criticalNotification,
        active: w.active, keepAbove: w.keepAbove,
        fullScreen: w.fullScreen, frame: [f.x, f.y, f.width, f.height],
        clientSize: [c.width, c.height]}));
}
print("%(tag)s end");
"""


def windows(kwin_log):
    tag = "tidemark-windows-%d-%d" % (os.getpid(), time.monotonic_ns())
    bus = dbus.SessionBus()
    scripting = dbus.Interface(bus.get_object("org.kde.KWin", "/Scripting"), "org.kde.kwin.Scripting")
    with tempfile.NamedTemporaryFile("w", suffix=".js", delete=False) as script:
        script.write(SCRIPT % {"tag": tag})
    try:
        number = scripting.loadScript(script.name, tag, signature="ss")
        dbus.Interface(bus.get_object("org.kde.KWin", "/%d" % number),
                       "org.kde.kwin.Script").run()
        # The script runs in KWin's event loop; its last line says it is through.
        deadline = time.monotonic() + 60
        found = []
        while time.monotonic() < deadline:
            with open(kwin_log, errors="replace") as log:
                found = [line.split(tag + " ", 1)[1].strip() for line in log if tag + " " in line]
            if found and found[-1] == "end":
                break
            time.sleep(0.05)
        else:
            sys.exit("kwin.py: KWin's script printed nothing within 60 s")
        for line in found[:-1]:
            print(json.dumps(json.loads(line)))
    finally:
        scripting.unloadScript(tag)
        os.unlink(script.name)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "shot":
        shot(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "windows":
        windows(sys.argv[2])
    else:
        sys.exit(__doc__)

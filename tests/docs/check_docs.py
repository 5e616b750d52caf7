#!/usr/bin/env python3
"""The README and the user's guide, as a newcomer and Help meet them.

    check_docs.py tree SOURCE_DIR
        The README is a front page: at most 200 lines, a picture of the program within its
        first 40, its sections in the order a person needs them, the two set-up commands it
        names there to run. Every picture the README and the guide name is a file of the
        tree, a PNG well under 200 KB, and every picture in the pictures folder is named by
        one of them. The guide shows a picture beside the text of each road, and its links,
        and the README's links into it, lead somewhere.

    check_docs.py installed SOURCE_DIR BUILD_DIR
        `cmake --install` into a temporary prefix: the guide installed there names pictures
        that are installed beside it; so does the guide copied into the build tree, which
        Help opens from there.

    check_docs.py guide GUIDE_HTML
        The pictures a guide names stand beside it (the installed Debian package's).

Pixels are not compared: a picture made again after a change of a view is as good as the last.
"""

import html.parser
import os
import re
import subprocess
import sys
import tempfile

README_MAX_LINES = 200
PICTURE_WITHIN_LINES = 40
PICTURE_MAX_BYTES = 200 * 1024
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PICTURES_FOLDER = "resources/doc/pictures"
GUIDE = "resources/doc/guide.html"
# The README's sections, in the order a person needs them.
README_SECTIONS = [
    "Installing",
    "Using it",
    "Where the data lives",
    "Syncing task lists with a server",
    "What it does not do",
    "Troubleshooting",
    "Working on it",
]
# The two commands a new machine needs, as the README gives them.
SET_UP_COMMANDS = ["scripts/run", "scripts/test"]
# The guide's sections that tell a road a person takes, each of which shows it.
ROADS = ["start", "pull", "card", "snooze", "popover", "unsaved", "settings", "lists"]

failures = []


def fail(message):
    failures.append(message)


class Page(html.parser.HTMLParser):
    """An HTML page's pictures (by the section they stand in), ids and links."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = set()
        self.links = []
        self.pictures = []  # (section id, source)
        self.section = None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "h2":
            self.section = attrs.get("id")
        if tag == "a" and attrs.get("href"):
            self.links.append(attrs["href"])
        if tag == "img" and attrs.get("src"):
            self.pictures.append((self.section, attrs["src"]))
        if tag == "source" and attrs.get("srcset"):
            for candidate in attrs["srcset"].split(","):
                self.pictures.append((self.section, candidate.split()[0]))


def read_page(path):
    page = Page()
    with open(path, encoding="utf-8") as file:
        page.feed(file.read())
    return page


def is_local(address):
    return not re.match(r"^[a-z][a-z0-9+.-]*:", address)


def check_picture(path, named_by):
    if not os.path.isfile(path):
        fail(f"{named_by} names {path}, which is not there")
        return
    size = os.path.getsize(path)
    with open(path, "rb") as file:
        if file.read(8) != PNG_SIGNATURE:
            fail(f"{path} (named by {named_by}) is not a PNG")
    if size >= PICTURE_MAX_BYTES:
        fail(f"{path} is {size} bytes, not under {PICTURE_MAX_BYTES}")


def check_guide_pictures(guide, page):
    """Every picture the guide names stands beside it, and each road shows one."""
    folder = os.path.dirname(guide)
    for _, source in page.pictures:
        if not is_local(source):
            fail(f"{guide} names a picture outside itself: {source}")
            continue
        check_picture(os.path.normpath(os.path.join(folder, source)), guide)
    shown = {section for section, _ in page.pictures}
    for road in ROADS:
        if road not in page.ids:
            fail(f"{guide} has no section {road}")
        elif road not in shown:
            fail(f"{guide}: the section {road} shows no picture")


def markdown_pictures(text):
    """The pictures a Markdown page names, with the line each stands on (from 1)."""
    found = []
    for number, line in enumerate(text.splitlines(), start=1):
        for match in re.finditer(r"!\[[^\]]*\]\(([^)\s]+)", line):
            found.append((number, match.group(1)))
        for match in re.finditer(r"<img\b[^>]*\bsrc=\"([^\"]+)\"", line):
            found.append((number, match.group(1)))
        for match in re.finditer(r"<source\b[^>]*\bsrcset=\"([^\"]+)\"", line):
            found.append((number, match.group(1).split()[0]))
    return found


def check_tree(source):
    readme_path = os.path.join(source, "README.md")
    with open(readme_path, encoding="utf-8") as file:
        readme = file.read()
    lines = readme.splitlines()
    if len(lines) > README_MAX_LINES:
        fail(f"README.md has {len(lines)} lines, more than {README_MAX_LINES}")

    pictures = markdown_pictures(readme)
    if not pictures or pictures[0][0] > PICTURE_WITHIN_LINES:
        fail(f"README.md shows no picture within its first {PICTURE_WITHIN_LINES} lines")
    named = set()
    for _, address in pictures:
        if not is_local(address):
            fail(f"README.md names a picture outside the tree: {address}")
            continue
        path = os.path.normpath(os.path.join(source, address))
        named.add(path)
        check_picture(path, "README.md")

    headings = [line[3:].strip() for line in lines if line.startswith("## ")]
    if [h for h in headings if h in README_SECTIONS] != README_SECTIONS:
        fail(f"README.md's sections are {headings}, not in the order {README_SECTIONS}")
    for command in SET_UP_COMMANDS:
        if not re.search(rf"^{re.escape(command)}\s+#", readme, re.MULTILINE):
            fail(f"README.md does not give the set-up command {command}")
        if not os.access(os.path.join(source, command), os.X_OK):
            fail(f"README.md's set-up command {command} is not a program of the tree")

    guide_path = os.path.join(source, GUIDE)
    guide = read_page(guide_path)
    check_guide_pictures(guide_path, guide)
    for _, address in guide.pictures:
        named.add(os.path.normpath(os.path.join(os.path.dirname(guide_path), address)))
    for link in guide.links:
        if link.startswith("#") and link[1:] not in guide.ids:
            fail(f"the guide links to #{link[1:]}, which it lacks")

    # The README's links into the tree and into the guide's sections.
    for match in re.finditer(r"\]\(([^)\s]+)\)", readme):
        address = match.group(1)
        if not is_local(address) or address.startswith("#"):
            continue
        target, _, anchor = address.partition("#")
        if not os.path.exists(os.path.join(source, target)):
            fail(f"README.md links to {target}, which is not there")
        elif anchor and os.path.normpath(target) == GUIDE and anchor not in guide.ids:
            fail(f"README.md links to the guide's #{anchor}, which it lacks")

    folder = os.path.join(source, PICTURES_FOLDER)
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            path = os.path.normpath(os.path.join(folder, name))
            if path not in named:
                fail(f"{PICTURES_FOLDER}/{name} is named by neither the README nor the guide")


def check_installed(source, build):
    with tempfile.TemporaryDirectory() as prefix:
        result = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                                capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"cmake --install failed:\n{result.stdout}{result.stderr}")
            return
        check_installed_guide(os.path.join(prefix, "share/doc/tidemark/guide.html"))
    check_installed_guide(os.path.join(build, "share/doc/tidemark/guide.html"))
    # What is installed is what the tree holds.
    with open(os.path.join(source, GUIDE), "rb") as tree, \
            open(os.path.join(build, "share/doc/tidemark/guide.html"), "rb") as built:
        if tree.read() != built.read():
            fail("the guide in the build tree differs from the tree's (configure again)")


def check_installed_guide(guide):
    if not os.path.isfile(guide):
        fail(f"no guide at {guide}")
        return
    check_guide_pictures(guide, read_page(guide))


def main(argv):
    if len(argv) == 3 and argv[1] == "tree":
        check_tree(argv[2])
    elif len(argv) == 4 and argv[1] == "installed":
        check_installed(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "guide":
        check_installed_guide(argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for message in failures:
        print(f"docs: {message}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

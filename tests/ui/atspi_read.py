"""Reads the running window the way a screen reader does, over the accessibility bus, and checks
that the title strip, captioned values and the title field are heard as a person sees them.

Exit 0 when all is read, 1 with what was heard otherwise."""
import sys
import time

import pyatspi

EXPECTED_NAMES = [
    "Animated Cursor Properties",          # the title strip of the page the file opens on
    "Dimensions: Height: 32 - Width: 32",  # a value with its caption
    "Cursor Title:",                       # a caption, as shown
]
EXPECTED_PREFIXES = ["Color Format: ", "Animation Info: "]
TITLE_FIELD = "Cursor Title"  # a field without visible text, named of its own
TITLE = sys.argv[1]


def find_application(deadline):
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name and "quillaby" in app.name.lower():
                return app
        time.sleep(0.2)
    return None


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            yield from walk(node.getChildAtIndex(i), depth + 1)
        except Exception:  # a node that went away while it was read
            continue


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def main():
    app = find_application(time.monotonic() + 30)
    if app is None:
        print("the window never appeared on the accessibility bus")
        return 1
    deadline = time.monotonic() + 30
    while True:
        nodes = list(walk(app))
        names = [" ".join((n.name or "").split()) for n in nodes]
        missing = [name for name in EXPECTED_NAMES if name not in names]
        missing += [p + "..." for p in EXPECTED_PREFIXES
                    if not any(n.startswith(p) and len(n) > len(p) for n in names)]
        fields = [n for n in nodes if n.name == TITLE_FIELD]
        title = text_of(fields[0]) if fields else None
        if not missing and title == TITLE:
            print("read %d objects; heard %s and the title %r" % (len(nodes), EXPECTED_NAMES, title))
            return 0
        if time.monotonic() > deadline:
            print("not heard: %s; title field holds %r" % (missing, title))
            print("heard: " + " | ".join(n for n in names if n))
            return 1
        time.sleep(0.5)


sys.exit(main())

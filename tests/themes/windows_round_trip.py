#!/usr/bin/env python3
"""Takes X cursor themes to Windows cursors and back with quillaby-cli and says, per theme,
what the rebuilt theme lost: every exported file must open with `info`, and each exported
role's X names must give the source cursor's nominal sizes, hotspots, pixels and animation
length (within one jiffy).

    windows_round_trip.py --cli quillaby-cli --roles cursor_roles.cpp
                          (--package DEB... | THEME_DIR...) [--work DIR] [--jobs N]

Exit status: 0 every theme came back whole, 1 something differs, 77 none of the themes is
installed (the test is skipped).
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from array import array

IMAGE_TYPE = 0xFFFD0002
JIFFY_MS = 1000 / 60
SKIPPED = 77


class Image:
    __slots__ = ("nominal", "width", "height", "hot_x", "hot_y", "delay", "pixels")

    def same_picture(self, other):
        return (self.width, self.height, self.hot_x, self.hot_y, self.pixels) == (
            other.width, other.height, other.hot_x, other.hot_y, other.pixels)


def read_xcursor(path):
    """The images of an X cursor file in table order, grouped by nominal size. Our own reader,
    so that the checker shares no code with what it checks."""
    with open(path, "rb") as f:
        data = f.read()
    magic, header, _version, count = struct.unpack_from("<4sIII", data, 0)
    if magic != b"Xcur":
        raise ValueError("not an X cursor file")
    sizes = {}
    for i in range(count):
        kind, _subtype, at = struct.unpack_from("<III", data, header + 12 * i)
        if kind != IMAGE_TYPE:
            continue
        image = Image()
        (chunk, _k, image.nominal, _v, image.width, image.height, image.hot_x, image.hot_y,
         image.delay) = struct.unpack_from("<9I", data, at)
        start = at + chunk
        image.pixels = data[start:start + 4 * image.width * image.height]
        if len(image.pixels) != 4 * image.width * image.height:
            raise ValueError("an image runs past the end of the file")
        sizes.setdefault(image.nominal, []).append(image)
    return sizes


def runs(images):
    """Consecutive equal images as one run with their delays summed: how a file spells a
    pause (one long frame or several equal ones) is no difference a user sees."""
    out = []
    for image in images:
        if out and out[-1][0].same_picture(image):
            out[-1][1] += image.delay
        else:
            out.append([image, image.delay])
    return out


def follows(want, got):
    """True when the rebuilt runs are the source's, in order, short of runs shorter than one
    jiffy: a Windows step lasts whole jiffies, so such frames may go to keep the loop's length."""
    i = 0
    for image, _ in got:
        while i < len(want) and not want[i][0].same_picture(image):
            if want[i][1] >= JIFFY_MS:
                return False
            i += 1
        if i == len(want):
            return False
        i += 1
    return all(length < JIFFY_MS for _, length in want[i:])


def canonical(pixels):
    """Premultiplied pixels as a reader that unpremultiplies and premultiplies again gives
    them back: no channel above alpha, nothing under alpha 0."""
    values = array("I", pixels)
    if sys.byteorder != "little":
        values.byteswap()
    for i, p in enumerate(values):
        a = p >> 24
        if a == 255:
            continue
        if a == 0:
            values[i] = 0
        else:
            values[i] = (a << 24) | (min((p >> 16) & 255, a) << 16) | (
                min((p >> 8) & 255, a) << 8) | min(p & 255, a)
    return values


def pixel_difference(source, rebuilt):
    """How many pixels differ and by how much at most, invalid source premultiplication
    forgiven."""
    if source == rebuilt:
        return 0, 0
    a, b = canonical(source), array("I", rebuilt)
    if sys.byteorder != "little":
        b.byteswap()
    count = worst = 0
    for p, q in zip(a, b):
        if p != q:
            count += 1
            worst = max(worst, *(abs(((p >> s) & 255) - ((q >> s) & 255)) for s in (0, 8, 16, 24)))
    return count, worst


def compare_frames(nominal, want, got, note):
    """Frame by frame, where the rebuilt frames are not the source's."""
    if len(want) != len(got):
        note("frames", "%d: %d frames, rebuilt %d" % (nominal, len(want), len(got)))
    for index, ((s, _), (r, _)) in enumerate(zip(want, got)):
        where = "%d frame %d" % (nominal, index)
        if (s.hot_x, s.hot_y) != (r.hot_x, r.hot_y):
            note("hotspots", "%s: (%d,%d), rebuilt (%d,%d)" % (
                where, s.hot_x, s.hot_y, r.hot_x, r.hot_y))
        if (s.width, s.height) != (r.width, r.height):
            note("pixels", "%s: %dx%d, rebuilt %dx%d" % (
                where, s.width, s.height, r.width, r.height))
            continue
        count, worst = pixel_difference(s.pixels, r.pixels)
        if count:
            note("pixels", "%s: %d of %d pixels differ, by up to %d" % (
                where, count, s.width * s.height, worst))


def compare_cursor(source, rebuilt):
    """Differences between two cursors read by read_xcursor, as {check: [text]}."""
    found = {}

    def note(check, text):
        found.setdefault(check, []).append(text)

    if sorted(source) != sorted(rebuilt):
        note("sizes", "source %s, rebuilt %s" % (
            ",".join(map(str, sorted(source))), ",".join(map(str, sorted(rebuilt)))))
    for nominal in sorted(set(source) & set(rebuilt)):
        want, got = runs(source[nominal]), runs(rebuilt[nominal])
        if not follows(want, got):
            compare_frames(nominal, want, got, note)
        # A still cursor's delay means nothing.
        if len(want) > 1:
            length, back = sum(d for _, d in want), sum(d for _, d in got)
            if abs(length - back) > JIFFY_MS:
                note("length", "%d: %d ms, rebuilt %d ms" % (nominal, length, back))
    return found


def parse_roles(path):
    """The role table of cursor_roles.cpp: [(inf key, X names, borrowed names)]. Read from the
    source, not copied, so the checker follows the names the program writes."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("roles = {") + len("roles = "):]
    body = re.sub(r"//[^\n]*", "", body)
    tokens = re.findall(r'"(?:[^"\\]|\\.)*"|[{}]', body)
    stack, top = [], None
    for token in tokens:
        if token == "{":
            stack.append([])
        elif token == "}":
            done = stack.pop()
            if not stack:
                top = done
                break
            stack[-1].append(done)
        elif stack:
            stack[-1].append(token[1:-1])
    roles = []
    for role in top:
        if len(role) < 4 or not isinstance(role[2], list):
            raise ValueError("unexpected role entry %r in %s" % (role, path))
        roles.append((role[1], role[2], role[4] if len(role) > 4 else []))
    return roles


def inf_strings(path):
    """The [Strings] section of an install.inf: key -> value."""
    strings, inside = {}, False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                inside = line.lower() == "[strings]"
            elif inside and "=" in line:
                key, value = line.split("=", 1)
                strings[key.strip().lower()] = value.strip().strip('"')
    return strings


def run(command):
    started = time.monotonic()
    done = subprocess.run(command, capture_output=True, text=True)
    return done, time.monotonic() - started


def check_info(cli, path):
    done, _ = run([cli, "info", path])
    if done.returncode != 0:
        message = (done.stderr.strip().splitlines() or [""])[0]
        return "exit %d: %s" % (done.returncode, message.replace(path, os.path.basename(path)))
    try:
        warnings = json.loads(done.stdout).get("warnings") or []
    except ValueError as error:
        return "no JSON: %s" % error
    return "warnings: %s" % warnings if warnings else None


def check_theme(cli, roles, theme, work):
    """One theme there and back: (failures {check: [text]}, timings, counts)."""
    failures = {}

    def note(check, text):
        failures.setdefault(check, []).append(text)

    windows, back = os.path.join(work, "windows"), os.path.join(work, "x")
    timing = {}
    done, timing["export"] = run([cli, "theme", "export-windows", theme, windows, "-q"])
    if done.returncode != 0:
        note("export", "exit %d: %s" % (done.returncode, done.stderr.strip()))
        return failures, timing, 0
    for line in done.stderr.splitlines():
        note("export", "warned: " + line)
    try:
        files = inf_strings(os.path.join(windows, "install.inf"))
    except OSError as error:
        note("export", "no install.inf: %s" % error)
        return failures, timing, 0
    exported = [files[key] for key, _, _ in roles if key in files]

    started = time.monotonic()
    # Each run mostly waits for the program to load: a few at once cost no more CPU.
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        problems = pool.map(lambda f: check_info(cli, os.path.join(windows, f)), exported)
        for file, problem in zip(exported, problems):
            if problem:
                note("info", "%s: %s" % (file, problem))
    timing["info"] = time.monotonic() - started

    done, timing["build"] = run([cli, "theme", "build", windows, back, "-q"])
    if done.returncode != 0:
        note("build", "exit %d: %s" % (done.returncode, done.stderr.strip()))
        return failures, timing, len(exported)

    source_cursors = os.path.join(theme, "cursors")
    rebuilt_cursors = os.path.join(back, "cursors")
    for key, names, borrowed in roles:
        # The exporter takes the first of the role's names the theme holds.
        taken = next((n for n in names if os.path.isfile(os.path.join(source_cursors, n))), None)
        if taken is None:
            continue
        if key not in files:
            note("export", "%s (%s) was not exported" % (taken, key))
            continue
        try:
            source = read_xcursor(os.path.join(source_cursors, taken))
        except (OSError, ValueError, struct.error) as error:
            note("source", "%s: %s" % (taken, error))
            continue
        main = os.path.join(rebuilt_cursors, names[0])
        try:
            rebuilt = read_xcursor(main)
        except (OSError, ValueError, struct.error) as error:
            note("names", "%s: %s" % (names[0], error))
            continue
        for name in names[1:] + borrowed:
            other = os.path.join(rebuilt_cursors, name)
            if not os.path.isfile(other):
                note("names", "%s (%s) is missing" % (name, key))
            elif os.path.realpath(other) != os.path.realpath(main):
                with open(other, "rb") as a, open(main, "rb") as b:
                    if a.read() != b.read():
                        note("names", "%s differs from %s" % (name, names[0]))
        for check, texts in compare_cursor(source, rebuilt).items():
            for text in texts:
                note(check, "%s %s" % (taken, text))
    return failures, timing, len(exported)


def themes_of_package(package, icons):
    """The cursor themes a Debian package installed, or None when it is not installed."""
    if not shutil.which("dpkg-query"):
        return None
    done = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True)
    if done.returncode != 0:
        return None
    pattern = re.compile(r"^%s/([^/]+)/cursors$" % re.escape(icons))
    return sorted(os.path.join(icons, m.group(1)) for m in map(pattern.match, done.stdout.split())
                  if m)


CHECKS = ("export", "info", "build", "source", "names", "sizes", "frames", "hotspots", "pixels",
          "length")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--roles", required=True, help="src/export/cursor_roles.cpp")
    parser.add_argument("--package", action="append", default=[])
    parser.add_argument("--icons", default="/usr/share/icons")
    parser.add_argument("--work", help="keep the exported and rebuilt themes here")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--examples", type=int, default=3, help="differences shown per check")
    parser.add_argument("themes", nargs="*")
    options = parser.parse_args()

    themes = list(options.themes)
    for package in options.package:
        found = themes_of_package(package, options.icons)
        if found is None:
            print("%s: not installed" % package)
        else:
            themes += found
    themes = [t for t in themes if os.path.isdir(os.path.join(t, "cursors"))]
    if not themes:
        print("no cursor theme to check: skipped")
        return SKIPPED
    roles = parse_roles(options.roles)

    work = options.work or tempfile.mkdtemp(prefix="quillaby-round-trip.")
    started = time.monotonic()
    try:
        def one(theme):
            return check_theme(options.cli, roles, theme,
                               os.path.join(work, os.path.basename(theme.rstrip("/"))))

        with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
            results = list(pool.map(one, themes))
    finally:
        if not options.work:
            shutil.rmtree(work, ignore_errors=True)

    failed = 0
    for theme, (failures, timing, count) in zip(themes, results):
        name = os.path.basename(theme.rstrip("/"))
        times = ", ".join("%s %.2f s" % item for item in timing.items())
        print("%s %s: %d roles (%s)" % ("FAIL" if failures else "ok  ", name, count, times))
        failed += bool(failures)
        for check in sorted(failures, key=lambda c: CHECKS.index(c) if c in CHECKS else 99):
            texts = failures[check]
            print("    %s: %d" % (check, len(texts)))
            for text in texts[:options.examples]:
                print("        " + text)
    tally = {}
    for failures, _, _ in results:
        for check in failures:
            tally[check] = tally.get(check, 0) + 1
    if tally:
        print("themes failing each check: " + ", ".join(
            "%s %d" % (c, tally[c]) for c in sorted(tally, key=lambda c: CHECKS.index(c)
                                                    if c in CHECKS else 99)))
    print("%d of %d themes came back whole in %.1f s" % (
        len(themes) - failed, len(themes), time.monotonic() - started))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks the layer rules of the source tree; prints every breach and exits 1 when there is one.

- A folder includes only its own headers and those of the folders it may use (CONTRIBUTING.md
  has the map).
- Widget-free folders include no header of Qt Widgets or Qt Gui; folders without Qt include no
  Qt header at all.
- Only platform/ talks to the operating system directly: no POSIX header and no POSIX call
  anywhere else in the program's code, and no clock of its own: time comes from the Host or,
  for what runs in real time whatever the Host says, from platform/steadyclock.h.

usage: check_layers.py SOURCE_DIR QT_GUI_AND_WIDGETS_INCLUDE_DIR...
"""
import os
import re
import sys

LOGIC = ["text", "platform", "diag", "settings", "engine", "firmwarefolder", "webupdate", "wizard", "pages"]

# folder: (folders it may include from, Qt it may use: None, "core" or "widgets")
RULES = {
    "text": ([], None),
    "platform": ([], None),
    "platform/qt": (["platform"], "core"),
    "diag": (["platform"], None),
    "settings": (["platform", "diag"], None),
    "engine": (["settings", "diag", "platform"], None),
    "firmwarefolder": (["platform"], None),
    "webupdate": (["firmwarefolder", "settings", "diag", "platform"], None),
    "wizard": (["settings", "platform"], None),
    "pages": (["engine", "firmwarefolder", "settings", "diag", "platform"], None),
    "cli": (LOGIC + ["platform/qt"], "core"),
    "platform/window": (["platform"], "widgets"),
    "wizard/window": (["wizard", "settings", "platform", "platform/window"], "widgets"),
    "webupdate/window": (["webupdate", "firmwarefolder", "settings", "diag", "platform", "platform/qt",
                          "platform/window"], "widgets"),
    "pages/window": (LOGIC + ["platform/qt", "platform/window", "wizard/window", "webupdate/window"], "widgets"),
}
RULES["app"] = (list(RULES), "widgets")  # the program itself may use everything
for used, _ in RULES.values():  # the text helpers are for everybody
    if "text" not in used:
        used.append("text")

POSIX_HEADERS = re.compile(r"#include <(unistd|fcntl|poll|termios|signal|dirent|pwd|grp|spawn|pthread|"
                           r"sys/[a-z_]+|netinet/[a-z_]+|arpa/[a-z_]+)\.h>")
POSIX_CALLS = re.compile(r"(^|[^A-Za-z0-9_.>:])(::)?(localtime_r|gmtime_r|chdir|getcwd|getpid|getuid|ioctl|poll|"
                         r"isatty|fsync|unlink|access|kill|waitpid|fork|execv[a-z]*|pipe2?|dup2?|tcsetattr|"
                         r"tcgetattr|readlink|realpath|mkstemp|setenv|unsetenv|open|close|read|write|stat|"
                         r"lstat|rename|sigaction|signal)\s*\(")
OWN_CLOCKS = re.compile(r"\b(steady_clock|system_clock|high_resolution_clock|clock_gettime|gettimeofday|"
                        r"QElapsedTimer)\b")
PROJECT_INCLUDE = re.compile(r'#include "([^"]+)"')
QT_INCLUDE = re.compile(r"#include <(Q[A-Za-z]+)>")


def folder_of(path):
    """The rule folder a source path belongs to: the longest folder of RULES it lies in."""
    parts = os.path.dirname(path).split("/")
    for n in range(len(parts), 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in RULES:
            return candidate
    return None


def main():
    source, gui_dirs = sys.argv[1], sys.argv[2:]
    breaches = []
    for folder in RULES:
        root = os.path.join(source, folder)
        for name in sorted(os.listdir(root)):
            if not name.endswith((".cpp", ".h")):
                continue
            relative = f"{folder}/{name}"
            allowed, qt = RULES[folder]
            with open(os.path.join(root, name), encoding="utf-8") as file:
                lines = file.read().split("\n")
            for number, line in enumerate(lines, 1):
                where = f"{relative}:{number}"
                code = line.split("//")[0]
                included = PROJECT_INCLUDE.match(code)
                if included:
                    target = folder_of(included.group(1))
                    if target and target != folder and target not in allowed:
                        breaches.append(f"{where}: {folder}/ may not use {target}/ ({included.group(1)})")
                qt_header = QT_INCLUDE.match(code)
                if qt_header:
                    if qt is None:
                        breaches.append(f"{where}: {folder}/ is free of Qt ({qt_header.group(1)})")
                    elif qt == "core" and any(os.path.exists(os.path.join(d, qt_header.group(1))) for d in gui_dirs):
                        breaches.append(f"{where}: {folder}/ is free of widgets ({qt_header.group(1)})")
                if folder != "platform" and not folder.startswith("platform/"):
                    if POSIX_HEADERS.match(code):
                        breaches.append(f"{where}: only platform/ talks to the system ({code.strip()})")
                    call = POSIX_CALLS.search(code)
                    if call:
                        breaches.append(f"{where}: only platform/ talks to the system ({call.group(3)})")
                    clock = OWN_CLOCKS.search(code)
                    if clock:
                        breaches.append(f"{where}: time comes through platform/ ({clock.group(1)})")
    for breach in breaches:
        print(breach)
    print(f"{len(breaches)} breach(es) of the layer rules" if breaches else "layer rules hold")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())

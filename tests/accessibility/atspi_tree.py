#!/usr/bin/python3
"""Reads the program's windows as a screen reader does, through AT-SPI: starts Pylorn in FOLDER,
walks the four pages with the Next button's own action, prints every control's role and name,
and fails when a control has no name. Run on a display, in a D-Bus session of its own."""
import os
import subprocess
import sys
import time

import pyatspi

# Roles of controls a user reaches; each needs a name a screen reader can say.
CONTROLS = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST,
    pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PROGRESS_BAR,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_IMAGE, pyatspi.ROLE_PAGE_TAB_LIST,
}


def find_application(name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit(f"no application {name} on the accessibility bus")


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(node, depth, unnamed, path):
    role = node.getRoleName()
    name = node.name or ""
    print(f"{'  ' * depth}{role}: {name!r}")
    if node.getRole() in CONTROLS and not name.strip():
        unnamed.append(f"{path}/{role}")
    for child in node:
        if child is not None and showing(child):
            walk(child, depth + 1, unnamed, f"{path}/{role}:{name}")


def press(app, caption):
    def matches(node):
        return node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name == caption and showing(node)

    button = pyatspi.findDescendant(app, matches)
    if button is None:
        sys.exit(f"no button {caption!r}")
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "click", "Press"):
            action.doAction(i)
            return
    action.doAction(0)


def main():
    folder = sys.argv[1]
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([os.path.join(folder, "Pylorn")], cwd=folder, env=env)
    unnamed = []
    try:
        app = find_application("Pylorn")
        time.sleep(1.5)
        for page in range(1, 5):
            print(f"--- page {page}")
            for window in app:
                if window is not None and showing(window):
                    walk(window, 0, unnamed, f"page {page}")
            if page < 4:
                press(app, "Next  >")
                time.sleep(2.5)
    finally:
        program.kill()
        program.wait()
    if unnamed:
        print("controls without a name:\n  " + "\n  ".join(unnamed))
        return 1
    print("every control has a name")
    return 0


if __name__ == "__main__":
    sys.exit(main())

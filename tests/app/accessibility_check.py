#!/usr/bin/python3
"""What a screen reader gets from the window, read from outside through the accessibility bus.

Starts the window (accessibility_window, given as the first argument) against the relay
stand-in, shows units of types 36, 40, 41 and 45 in Russian and in English, and checks every
editor, button, tab and list the window holds then: each has a role and a non-empty name, and
no two in one section share a name. The window walks each page with the Tab key itself and
says whether Tab reaches every editor in reading order; this script collects its verdicts.

Run it inside a private session bus with accessibility on (see tests/app/CMakeLists.txt):
  dbus-run-session -- env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 python3 accessibility_check.py WINDOW
Exit status 0 when everything holds, 1 with one line per problem otherwise.
"""

import subprocess
import sys
import time

import pyatspi

UNIT_TYPES = (36, 40, 41, 45)
LANGUAGES = ("ru", "en")
WAIT_S = 60

# The roles a user works with: each needs a name of its own.
CHECKED_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LIST,
    pyatspi.ROLE_TREE, pyatspi.ROLE_TABLE, pyatspi.ROLE_SLIDER,
}
# What a name must be unique within: the nearest of these above it.
SECTION_ROLES = {
    pyatspi.ROLE_PANEL, pyatspi.ROLE_PAGE_TAB_LIST, pyatspi.ROLE_DIALOG, pyatspi.ROLE_FRAME,
    pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_STATUS_BAR,
}

# Known keyboard holes another change mends: a page listed here ("settings/Сценарии": why) may
# fail its Tab walk without failing the run, and is reported as expected to fail. None now.
EXPECTED_TAB_FAILURES = {}


def find_application(name, timeout_s):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.1)
    return None


def walk(node, section, path, found):
    """Collects (section, role, name, path, role name) of every checked node, shown or not: the
    window has opened every page and section once, and hidden ones are checked as well."""
    try:
        role = node.getRole()
        name = node.name or ""
        count = node.childCount
    except Exception:  # gone while read: the window changed under us
        return
    here = path + "/" + (name or node.getRoleName())
    if role in CHECKED_ROLES:
        found.append((section, role, name, here, node.getRoleName()))
    if role == pyatspi.ROLE_COMBO_BOX:
        found[-1] = (section, role, label_of(node), here, node.getRoleName())
        return  # its list is its entries, not a control of its own
    if role in SECTION_ROLES:
        section = here
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, section, here, found)


def label_of(combo):
    """A combo box's name as a screen reader hears it: Qt names it by the entry it shows, and
    its caption is the label it belongs to (empty: none)."""
    try:
        for relation in combo.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets():
                return relation.getTarget(0).name or ""
    except Exception:
        pass
    return ""


def name_problems(app, where):
    found = []
    walk(app, "", "", found)
    problems = []
    seen = {}
    for section, role, name, path, role_name in found:
        if role in (pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN):
            problems.append("%s: %s has no role" % (where, path))
        if not name.strip():
            problems.append("%s: %s (%s) has no name%s" %
                            (where, path, role_name,
                             ": no label says what it is" if role == pyatspi.ROLE_COMBO_BOX else ""))
            continue
        key = (section, name)
        if key in seen and seen[key] != path:
            problems.append("%s: two named \"%s\" in %s" % (where, name, section or "the window"))
        seen.setdefault(key, path)
    return problems, len(found)


class Window:
    def __init__(self, program):
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.lines = []
        self.wait_ready()

    def wait_ready(self):
        said = []
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the window ended: " + " / ".join(said))
            line = line.rstrip("\n")
            if line == "ready":
                return said
            said.append(line)
        raise RuntimeError("the window did not answer within %d s" % WAIT_S)

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.wait_ready()

    def close(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
            self.process.wait(10)
        except Exception:
            self.process.kill()


def main():
    started = time.monotonic()
    window = Window(sys.argv[1])
    problems, expected_failures = [], []
    try:
        app = find_application("accessibility_window", 20)
        if app is None:
            print("the window is not on the accessibility bus")
            return 1
        for unit_type in UNIT_TYPES:
            for language in LANGUAGES:
                where = "type %d, %s" % (unit_type, language)
                said = window.ask("show %d %s%s" % (unit_type, language,
                                                    " tab" if language == LANGUAGES[0] else ""))
                for line in said:
                    if line.startswith("tab-order ") and line.endswith(" ok") and \
                            line[len("tab-order "):-len(" ok")] in EXPECTED_TAB_FAILURES:
                        print("XPASS %s: %s: the hole is mended, take it off the list" % (where, line))
                    if line.startswith("error"):
                        problems.append("%s: %s" % (where, line))
                    elif line.startswith("tab-order ") and " FAIL " in line:
                        page = line[len("tab-order "):line.index(" FAIL ")]
                        hole = EXPECTED_TAB_FAILURES.get(page)
                        (expected_failures if hole else problems).append(
                            "%s: %s" % (where, line) + (" [expected: %s]" % hole if hole else ""))
                found, checked = name_problems(app, where)
                problems.extend(found)
                print("%s: %d controls read, %.1f s" % (where, checked, time.monotonic() - started),
                      flush=True)
    finally:
        window.close()
    for line in expected_failures:
        print("XFAIL " + line)
    for line in problems:
        print("FAIL " + line)
    print("%d problems, %d expected failures, %.1f s" %
          (len(problems), len(expected_failures), time.monotonic() - started))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

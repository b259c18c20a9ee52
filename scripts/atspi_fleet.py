#!/usr/bin/env python3
"""Drives the several-devices window of the running program through the desktop's accessibility interface
(AT-SPI), as a screen-reader user would: reads the table, types the serial row's target, starts the run, answers
the cable question and reads each row's ending. Clicks go through xdotool at the places AT-SPI gives.

    atspi_fleet.py APPLICATION ETHERNET_LOG SERIAL_LOG NAMES... -- ENDINGS...

NAMES are the rows the table must list, in order; the last one is the serial configuration, the others are
Ethernet ones. ENDINGS are the endings the Ethernet rows must show. ETHERNET_LOG and SERIAL_LOG are the stand-in
updaters' logs. Exit status 0 when all holds, 1 otherwise.
"""
import re
import subprocess
import sys
import time

import pyatspi

TITLE = "^Update several devices$"


def fail(text):
    print(f"atspi_fleet: {text}", file=sys.stderr)
    sys.exit(1)


def until(what, seconds, step=0.2):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = what()
        if found:
            return found
        time.sleep(step)
    return None


def windows(application):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != application:
            continue
        for window in app:
            if window is not None and window.getState().contains(pyatspi.STATE_SHOWING):
                yield window


def find(node, test):
    for child in node:
        if child is None:
            continue
        if test(child):
            return child
        found = find(child, test)
        if found is not None:
            return found
    return None


def texts(node):
    out = []
    for child in node:
        if child is None:
            continue
        if child.name:
            out.append(child.name)
        out.extend(texts(child))
    return out


def click(node, double=False):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click",
                    *(["--repeat", "2"] if double else []), "1"], check=True)


def runs(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as file:
            return sum(1 for line in file if line.rstrip("\n") == "run")
    except FileNotFoundError:
        return 0


def main():
    if "--" not in sys.argv or len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        return 1
    application, ethernet_log, serial_log = sys.argv[1:4]
    split = sys.argv.index("--")
    names = sys.argv[4:split]
    endings = sys.argv[split + 1:]

    window = until(lambda: next((w for w in windows(application) if re.search(TITLE, w.name or "")), None), 20)
    if window is None:
        fail("the several-devices window never appeared")
    table = until(lambda: find(window, lambda n: n.getRole() == pyatspi.ROLE_TABLE), 10)
    if table is None:
        fail("no table in the window")
    cells = table.queryTable()
    listed = [cells.getAccessibleAt(row, 0).name for row in range(cells.nRows)]
    if listed != names:
        fail(f"the table lists {listed}, not {names}")
    unticked = [cells.getAccessibleAt(row, 0).name for row in range(cells.nRows)
                if not cells.getAccessibleAt(row, 0).getState().contains(pyatspi.STATE_CHECKED)]
    if unticked:
        fail(f"never sent, yet not ticked: {unticked}")

    # The serial row's target, typed into its cell.
    serial_row = len(names) - 1
    click(cells.getAccessibleAt(serial_row, 2), double=True)
    time.sleep(0.5)
    subprocess.run(["xdotool", "type", "--delay", "30", "ttyS9"], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    if not until(lambda: cells.getAccessibleAt(serial_row, 2).name == "ttyS9", 5):
        fail(f"the serial target reads {cells.getAccessibleAt(serial_row, 2).name!r}")

    start = find(window, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Start")
    if start is None:
        fail("no Start button")
    click(start)

    # The Ethernet rows run unattended, then the serial one waits for its cable.
    question = f"Connect the converter for {names[-1]} to ttyS9 and press Continue"
    box = until(lambda: next((w for w in windows(application) if question in texts(w)), None), 120)
    if box is None:
        fail(f"no question \"{question}\"; the window shows {texts(window)}")
    if runs(ethernet_log) != len(names) - 1:
        fail(f"{runs(ethernet_log)} Ethernet updates before the cable question, not {len(names) - 1}")
    time.sleep(1)
    if runs(serial_log) != 0:
        fail("the serial updater ran before Continue")
    continue_button = find(box, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Continue")
    if continue_button is None:
        fail(f"the question has no Continue button: {texts(box)}")
    click(continue_button)

    summary = until(lambda: next((t for t in texts(window) if re.search(r"\d+ updated, \d+ failed", t)), None), 60)
    if summary is None:
        fail(f"no summary; the window shows {texts(window)}")
    shown = [cells.getAccessibleAt(row, 5).name for row in range(cells.nRows)]
    if shown[:-1] != endings:
        fail(f"the endings read {shown}, not {endings} and the serial one's")
    if shown[-1] in ("", "\u2013", "skipped"):
        fail(f"the serial row was not run after Continue: {shown[-1]!r}")
    print(f"atspi_fleet: {summary}; endings {shown}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

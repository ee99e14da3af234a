#!/usr/bin/python3
"""Walks the real program through a whole run over AT-SPI alone, as a screen
reader user does, and checks what the accessibility tree reports on the way.

    accessibility_atspi.py <sorvane>

Runs on an X server of its own inside a D-Bus session (dbus-run-session).
A stand-in xdg-open records the addresses the program opens.
"""
import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
import pyatspi
from gi.repository import Atspi, GLib

program = sys.argv[1]
failures = []

# What the program tells a screen reader of its own accord: the news it
# announces (the notifications that come into view) and the progress bar's
# value changes.
announced = []
value_changes = []


def on_showing(event):
    if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        announced.append((event.source.name, event.source.description))


def on_value_changed(event):
    if event.source.getRole() == pyatspi.ROLE_PROGRESS_BAR:
        value_changes.append(event.source.queryValue().currentValue)


pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
pyatspi.Registry.registerEventListener(on_value_changed, "object:property-change:accessible-value")
# As a screen reader does, this client hears of new names and descriptions,
# which bring what it keeps of them up to date.
pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-name",
                                       "object:property-change:accessible-description")


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def wait_for(what, probe, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        while GLib.MainContext.default().iteration(False):
            pass
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    print("FAIL: timed out waiting for", what, flush=True)
    sys.exit(1)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def on_screen(node):
    """Showing and visible, as a screen reader's flat review and say-all ask."""
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def find(root, name, role=None, on_show=True):
    for node in walk(root):
        if node.name == name and (role is None or node.getRole() == role) and (not on_show or showing(node)):
            return node
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    check("press" in names, f"'{node.name}' offers no press action (it offers {names})")
    action.doAction(names.index("press"))


def dialog_on_show(root):
    for node in walk(root):
        if node.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and showing(node):
            return node
    return None


# A press that opens a message box must answer the screen reader at once and
# leave the box to come up a moment later; a press that waits for the box to
# be closed would hold the screen reader's call until it times out.
def press_opening_box(app, node, what):
    started = time.monotonic()
    press(node)
    took = time.monotonic() - started
    check(took < 1, f"pressing {what} took {took:.1f} s to return")
    box = wait_for(f"the box that {what} opens", lambda: dialog_on_show(app))
    press(wait_for("the box's OK button", lambda: find(box, "OK", pyatspi.ROLE_PUSH_BUTTON)))
    wait_for("the box to close", lambda: dialog_on_show(app) is None)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == "sorvane":
            return app
    return None


work = tempfile.mkdtemp()
opened_log = os.path.join(work, "opened")
with open(os.path.join(work, "xdg-open"), "w") as opener:
    opener.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{opened_log}'\n")
os.chmod(os.path.join(work, "xdg-open"), 0o755)


def opened():
    try:
        with open(opened_log) as log:
            return log.read().splitlines()
    except FileNotFoundError:
        return []


# Both checkers sit on a closed loopback port: asking them fails at once.
env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
           PATH=work + os.pathsep + os.environ["PATH"],
           SORVANE_HTML_CHECKER="http://127.0.0.1:9/", SORVANE_CSS_CHECKER="http://127.0.0.1:9/")
process = subprocess.Popen([program], env=env)
try:
    app = wait_for("the program on the accessibility bus", application)
    # A screen reader keeps what it has learnt of each object (its states
    # among it) and lets the program's events bring it up to date; so does
    # this client from here on.
    app.set_cache_mask(Atspi.Cache.ALL)
    frame = wait_for("the window", lambda: find(app, "Quembly - Website Sorvane"))
    check(frame.getRole() == pyatspi.ROLE_FRAME, f"the window's role is {frame.getRoleName()}, not frame")

    logo = find(frame, "Quembly website")
    check(logo is not None, "the logo has no name")
    check(logo is not None and logo.getRole() == pyatspi.ROLE_LINK,
          f"the logo reads as {logo.getRoleName() if logo else None}, not as a link")
    # The pictures that only decorate are not there for a screen reader.
    pictures = [node for node in walk(frame) if node.getRole() == pyatspi.ROLE_IMAGE]
    check(not pictures, f"{len(pictures)} pictures are shown to screen readers")
    if logo is not None:
        press(logo)
        wait_for("the home page to be opened", lambda: "http://www.quembly.com/" in opened())

    address = find(frame, "Website address", pyatspi.ROLE_TEXT)
    check(address is not None, "no text box named 'Website address'")
    press_opening_box(app, find(frame, "Next >", pyatspi.ROLE_PUSH_BUTTON), "'Next >' with a short address")
    address.queryEditableText().setTextContents("http://www.example.com/")
    # What the client already holds of page 2, learnt while page 1 is on
    # show, must follow the page change.
    page_one = [node for node in walk(find(frame, "Website address:").parent) if node.getRole() != pyatspi.ROLE_PANEL]
    page_two = [node for node in walk(find(frame, "Check HTML Validation", on_show=False).parent)
                if node.getRole() != pyatspi.ROLE_PANEL]
    check(all(on_screen(node) for node in page_one), "page 1 is not read as on screen")
    check(not any(on_screen(node) for node in page_two), "page 2 is read as on screen under page 1")
    press(find(frame, "Next >", pyatspi.ROLE_PUSH_BUTTON))
    wait_for("page 2's controls to be reported on screen", lambda: all(on_screen(node) for node in page_two))
    wait_for("page 1's controls to be reported off screen", lambda: not any(on_screen(node) for node in page_one))
    press(wait_for("page 2", lambda: find(frame, "Check HTML Validation", pyatspi.ROLE_PUSH_BUTTON)))
    # The note that says what the checker answered is read out like any text.
    unreachable = "The checker could not be reached; please type the counts that its page shows."
    note = wait_for("the checker's note", lambda: next(
        (node for node in walk(frame) if node.name == unreachable and node.getRole() != pyatspi.ROLE_NOTIFICATION
         and showing(node)), None))
    check(note.getRole() == pyatspi.ROLE_LABEL, f"the checker's note is a {note.getRoleName()}, not a label")
    wait_for("the checker's note to be announced", lambda: any(name == unreachable for name, _ in announced))
    errors = find(frame, "HTML errors", pyatspi.ROLE_TEXT)
    errors.queryEditableText().setTextContents("12 errors")

    def through_to_page_five():
        for step in range(3):
            press(wait_for("the next page's button", lambda: find(frame, "Next >", pyatspi.ROLE_PUSH_BUTTON)))
            time.sleep(0.3)
        return wait_for("page 5", lambda: find(frame, "Analyse", pyatspi.ROLE_PUSH_BUTTON))

    press_opening_box(app, through_to_page_five(), "'Analyse' with words in a box")
    errors = wait_for("page 2 again", lambda: find(frame, "HTML errors", pyatspi.ROLE_TEXT))
    errors.queryEditableText().setTextContents("0")
    analyse = through_to_page_five()

    strip = find(frame, "Analysis progress", on_show=False)
    check(strip is not None and strip.getRole() == pyatspi.ROLE_PROGRESS_BAR, "no progress bar in the tree")
    # A progress bar cannot be stepped, so it offers nothing to do.
    try:
        action = strip.queryAction()
        offered = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        offered = []
    check(not offered, f"the progress bar offers the actions {offered}")
    press(analyse)

    values = []

    def completion_box():
        values.append(strip.queryValue().currentValue)
        return dialog_on_show(app)

    box = wait_for("the completion box", completion_box)
    value = strip.queryValue()
    check(value.minimumValue == 0 and value.maximumValue == 100,
          f"the progress bar runs from {value.minimumValue} to {value.maximumValue}")
    check(values == sorted(values) and all(0 <= v <= 100 for v in values),
          f"the progress values {values} do not grow within 0..100")
    check(value.currentValue == 100, f"the bar is full but reads {value.currentValue}")
    wait_for("the progress bar to report that it is full", lambda: value_changes and value_changes[-1] == 100)
    check(value_changes == sorted(value_changes), f"the progress bar reported {value_changes}")
    announced.clear()
    press(wait_for("the box's OK button", lambda: find(box, "OK", pyatspi.ROLE_PUSH_BUTTON)))
    wait_for("the result page", lambda: find(frame, "Contact us", pyatspi.ROLE_PUSH_BUTTON))
    # Once the box has closed, the score and what each count added are read out.
    score, breakdown = wait_for("the score to be announced", lambda: next(
        (news for news in announced if news[0] == "Website score: 30"), None))
    check("HTML errors: 0 × 4 = 0" in breakdown and "PageRank" in breakdown,
          f"the score was announced with '{breakdown}'")

    covered = find(frame, "Analyse", pyatspi.ROLE_PUSH_BUTTON, on_show=False)
    check(covered is not None and not showing(covered), "'Analyse' is reported as showing under the result page")
    for node in walk(frame):
        if node.name.startswith("We have now gathered"):
            check(not showing(node), "page 5's text is reported as showing under the result page")
        for text in (node.name, node.description):
            check("\r" not in text, f"'{text[:40]}' holds a carriage return")
    check(find(frame, "Website score: 30", on_show=True) is not None, "the score is not reported")

    check(process.poll() is None, "the program ended")
finally:
    process.terminate()
    process.wait(10)

if failures:
    sys.exit(1)
print("accessibility checks passed")

#!/usr/bin/python3
"""Runs the real program under the Orca screen reader and checks what Orca
says on the way through a whole run, driven by the keyboard alone.

    screenreader_orca.py <sorvane>

Runs on an X server of its own (xvfb-run) inside a D-Bus session
(dbus-run-session), under the openbox window manager. Orca gets no speech
server (the command it would start speech-dispatcher with is /bin/false),
so nothing is ever heard, even on a machine with sound; what it says is read
from its debug output, where every utterance stands on a line
"SPEECH OUTPUT: '...'", spoken or not. Orca's own --debug-file option buffers that file, so
that the last words can sit unwritten for as long as Orca stays quiet; Orca
is started here with the same debug output written a line at a time.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
failures = []
work = tempfile.mkdtemp()
orca_log = os.path.join(work, "orca.out")


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def spoken():
    try:
        with open(orca_log, errors="replace") as log:
            text = log.read()
    except FileNotFoundError:
        return []
    # Each utterance is followed by the voice it was spoken in, "{...}".
    return re.findall(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?\{", text, re.S)


def wait_for_speech(what, probe, since=0, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        said = spoken()[since:]
        if any(probe(utterance) for utterance in said):
            return
        time.sleep(0.2)
    failures.append(f"Orca never said {what}")
    print(f"FAIL: Orca never said {what}; it said:", *spoken()[since:], sep="\n  ", flush=True)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)
    time.sleep(0.4)


home = os.path.join(work, "home")
runtime = os.path.join(work, "runtime")
os.makedirs(home)
os.makedirs(runtime, mode=0o700)
env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
           XDG_DATA_HOME=os.path.join(home, ".local/share"), SPEECHD_CMD="/bin/false")

# A stand-in opener records the addresses instead of starting a browser, and
# both checkers sit on a closed loopback port: asking them fails at once.
opened_log = os.path.join(work, "opened")
with open(os.path.join(work, "xdg-open"), "w") as opener:
    opener.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{opened_log}'\n")
os.chmod(os.path.join(work, "xdg-open"), 0o755)
program_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   PATH=work + os.pathsep + os.environ["PATH"],
                   SORVANE_HTML_CHECKER="http://127.0.0.1:9/", SORVANE_CSS_CHECKER="http://127.0.0.1:9/")

started = []
try:
    started.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    deadline = time.monotonic() + 10
    while subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                         text=True).stdout.find("window id") < 0:
        if time.monotonic() > deadline:
            sys.exit("FAIL: openbox did not start")
        time.sleep(0.1)

    line_by_line = ("import runpy, sys\n"
                    "from orca import debug\n"
                    "debug.debugLevel = debug.LEVEL_ALL\n"
                    "debug.eventDebugLevel = debug.LEVEL_OFF\n"
                    "debug.debugFile = open(sys.argv[1], 'w', buffering=1)\n"
                    "sys.argv = ['orca']\n"
                    "runpy.run_path('/usr/bin/orca', run_name='__main__')\n")
    started.append(subprocess.Popen(["/usr/bin/python3", "-c", line_by_line, orca_log],
                                    env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    wait_for_speech("that it is on", lambda said: said.startswith("Screen reader on"))
    if failures:
        sys.exit(1)

    started.append(subprocess.Popen([program], env=program_env))
    wait_for_speech("the window's caption", lambda said: "Quembly - Website Sorvane" in said)
    subprocess.run(["xdotool", "search", "--sync", "--name", "Website Sorvane", "windowactivate", "--sync"],
                   check=True, capture_output=True)
    time.sleep(0.5)

    # Page 1: the focus is in the address box.
    key("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "20", "http://www.example.com/"], check=True)
    key("Tab", "space")
    # Page 2: the checking button has the focus; the note under the boxes
    # says the checker could not be reached, and Orca must say so too.
    mark = len(spoken())
    key("space")
    wait_for_speech("the checker's note",
                    lambda said: "The checker could not be reached; please type the counts that its page shows."
                    in said, since=mark)
    key("Tab", "Tab", "Tab", "space")
    # Page 3 starts at its "Next >"; page 4 at its checking button.
    key("space")
    key("Tab", "Tab", "space")
    mark = len(spoken())
    key("space")
    wait_for_speech("that the analysis is complete", lambda said: "Website analysis complete!" in said, since=mark)

    # Closing the box brings up the result page: the score and its breakdown
    # are read out, although the focus lands on "Contact us".
    mark = len(spoken())
    key("Return")
    wait_for_speech("the score", lambda said: "Website score: 30" in said, since=mark)
    wait_for_speech("the breakdown", lambda said: "HTML errors" in said and "PageRank" in said, since=mark)

    # The keyboard reaches the score, and the breakdown is read with it.
    mark = len(spoken())
    key("Tab")
    wait_for_speech("the score with the focus on it", lambda said: "Website score: 30" in said, since=mark)
    wait_for_speech("the breakdown with the focus on the score",
                    lambda said: "HTML errors" in said and "PageRank" in said, since=mark)
    check(started[-1].poll() is None, "the program ended")
finally:
    for process in reversed(started):
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()

if failures:
    print("Orca said:", *spoken(), sep="\n  ")
    sys.exit(1)
print("Orca said everything expected")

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

Orca refuses to start while another process named orca runs for the same
user, and its --replace would end that one: on the machine of someone who
uses Orca, the test would fail or silence their screen reader. So the test
runs itself again in a PID namespace of its own (unshare; for a user
without the right to, in a user namespace of the same user), where its Orca
sees no other process and can signal none. Where no such namespace can be
had (a chroot refuses it even to root), it runs in a session of its own
(setsid) and Orca's one look for other instances, pgrep, is kept to that
session; SORVANE_ORCA_NO_NAMESPACE=1 takes that way on purpose. Without
either, it fails saying so.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]

# The first process of a new PID namespace is process 1.
in_namespace = os.getpid() == 1
if not in_namespace and os.environ.get("SORVANE_ORCA_NO_NAMESPACE") != "1":
    # With the right to (root, say) without a user namespace of its own, which
    # a chroot refuses; otherwise in one of the same user.
    for namespace in (["unshare", "--pid", "--fork", "--mount-proc", "--"],
                      ["unshare", "--user", "--map-current-user", "--pid", "--fork", "--mount-proc", "--"]):
        if shutil.which("unshare") and subprocess.run([*namespace, "true"], capture_output=True).returncode == 0:
            os.execvp(namespace[0], [*namespace, sys.executable, *sys.argv])
# Else in a session of its own, to which its Orca is kept (below).
if not in_namespace and os.getsid(0) != os.getpid():
    if shutil.which("pgrep") is None or shutil.which("setsid") is None:
        sys.exit("FAIL: this test runs Orca in a PID namespace of its own, so that it neither sees nor touches "
                 "another Orca of the same user, and none could be made here; nor are pgrep and setsid there to "
                 "keep it to the test's own processes instead.")
    os.execvp("setsid", ["setsid", "--wait", sys.executable, *sys.argv])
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
    # Each utterance is followed by the voice it was spoken in, "{...}", or
    # in flat review by the list of its voices, "[{...}]".
    return re.findall(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?\[?\{", text, re.S)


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

# Where no PID namespace can be had (a chroot refuses one even to root),
# Orca's look for another Orca, "pgrep -u UID -x orca" through the shell, is
# kept to the processes of this test's own session; Orca signals other
# instances only when told to replace them, which it never is here.
if not in_namespace:
    own_tools = os.path.join(work, "session-tools")
    os.makedirs(own_tools)
    with open(os.path.join(own_tools, "pgrep"), "w") as pgrep:
        pgrep.write(f"#!/bin/sh\nexec {shutil.which('pgrep')} -s {os.getsid(0)} \"$@\"\n")
    os.chmod(os.path.join(own_tools, "pgrep"), 0o755)
    env["PATH"] = own_tools + os.pathsep + env["PATH"]
    print("note: no PID namespace can be made here; Orca is kept to the test's own session", flush=True)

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
    wait_for_speech("what to do on page 1",
                    lambda said: "Type the address of the website, beginning with http://" in said)
    subprocess.run(["xdotool", "search", "--sync", "--name", "Website Sorvane", "windowactivate", "--sync"],
                   check=True, capture_output=True)
    time.sleep(0.5)

    def wait_for_page(step, instruction, since):
        wait_for_speech(f"'{step}' on arriving there", lambda said: step in said, since=since)
        wait_for_speech(f"what to do on the page of '{step}'", lambda said: instruction in said, since=since)

    # Page 1: the focus is in the address box. A short address is refused,
    # and the box comes back with its text selected: typing replaces it.
    mark = len(spoken())
    key("Return")
    wait_for_speech("that the address is too short",
                    lambda said: "Please enter a valid domain name including http://" in said, since=mark)
    key("Return")
    subprocess.run(["xdotool", "type", "--delay", "20", "http://www.example.com/"], check=True)
    mark = len(spoken())
    key("Tab", "space")
    wait_for_page("Step 2 of 5", "Check HTML Validation opens the W3C markup checker", mark)
    # Page 2: the checking button has the focus; the note under the boxes
    # says the checker could not be reached, and Orca must say so too.
    mark = len(spoken())
    key("space")
    wait_for_speech("the checker's note",
                    lambda said: "The checker could not be reached; please type the counts that its page shows."
                    in said, since=mark)
    # The address typed after the refusal replaced the selected one.
    def asked():
        try:
            with open(opened_log) as log:
                return log.read()
        except FileNotFoundError:
            return ""
    deadline = time.monotonic() + 10
    while "uri=" not in asked() and time.monotonic() < deadline:
        time.sleep(0.1)
    asked = asked()
    check("uri=http%3A%2F%2Fwww.example.com%2F" in asked and "www.http" not in asked,
          f"the checker's page was opened for {asked.strip()!r}")
    # Page 3 starts at its "Next >", as page 2 ends at one: only the step
    # and the page's instruction tell them apart.
    mark = len(spoken())
    key("Tab", "Tab", "Tab", "space")
    wait_for_page("Step 3 of 5", "Check CSS Validation opens the W3C CSS checker", mark)
    # Orca's flat review reads what it holds as showing and visible: line by
    # line up from the focus it reaches page 3's checking button, and never
    # page 2's.
    mark = len(spoken())
    key("KP_Home", "KP_Home", "KP_Home", "KP_Home")
    wait_for_speech("page 3's checking button in its flat review",
                    lambda said: said.startswith("Check CSS Validation") or " Check CSS Validation" in said,
                    since=mark)
    check(not any("Check HTML Validation" in said for said in spoken()[mark:]),
          "Orca's flat review reads page 2 under page 3")
    # Page 4 starts at its checking button; Enter in the PageRank box moves on.
    mark = len(spoken())
    key("space")
    wait_for_page("Step 4 of 5", "Type the PageRank, from 0 to 10", mark)
    mark = len(spoken())
    key("Tab")
    wait_for_speech("the PageRank box by its label and range",
                    lambda said: "PageRank Score (out of 10)" in said, since=mark)
    mark = len(spoken())
    key("Return")
    wait_for_page("Step 5 of 5", "Please click analyse to finish the process.", mark)
    mark = len(spoken())
    key("space")
    wait_for_speech("that the analysis is complete", lambda said: "Website analysis complete!" in said, since=mark)

    # Closing the box brings up the result page: the score and its breakdown
    # are read out, although the focus lands on "Contact us".
    mark = len(spoken())
    key("Return")
    wait_for_speech("the score", lambda said: "Website score: 30" in said, since=mark)
    wait_for_speech("the breakdown", lambda said: "HTML errors" in said and "PageRank" in said, since=mark)
    wait_for_speech("the verdict", lambda said: "If your score is below 30 then your website is doing well" in said,
                    since=mark)
    # The result page covers page 5: its flat review reads the result page,
    # and never page 5 beneath it.
    mark = len(spoken())
    key("KP_Home", "KP_Home", "KP_Home", "KP_Home", "KP_Home", "KP_Home")
    wait_for_speech("the verdict in the result page's flat review",
                    lambda said: "We have successfully analysed" in said, since=mark)
    check(not any("Analyse" in said or "We have now gathered" in said for said in spoken()[mark:]),
          "Orca's flat review reads page 5 under the result page")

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

"""The station's web page served by the real window while it records: the window is started
with a table and /record and a settings file that switches the page on; headless Chromium loads
the page, a burst played into the test sound server becomes a row of the window and appears on
the page within 3 s of it, its <audio> element loads the event's WAV with the file's duration,
and its picture is the PNG that `view` draws. The menu item "Веб-страница станции", found by
its accessible name, switches the page off and on again, and the stop button ends it."""
import base64
import json
import os
import pathlib
import shutil
import subprocess
import sys
import time
import urllib.error
import urllib.request

import pyatspi

from window_driver import (application, button, choose_from_popup, fail, find, label_text, named,
                           rows, start_listening, tone, wait_for, write_wave)

SKYECHOLOG, CLI, SOURCE, WORK = sys.argv[1:5]
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
from browser_test import (FIRST_EVENT_NAME, PICTURE_BYTES, DevTools,  # noqa: E402
                          check_audio_duration,
                          view_png, wait_for_new_event)

RATE = 44100
MENU_ITEM = "Веб-страница станции"


def write_bursts(path, bursts, seconds):
    samples = bytearray([128]) * int(seconds * RATE)
    for start, length in bursts:
        tone(samples, RATE, start, length)
    write_wave(path, RATE, samples)


def addresses(err_path):
    """The addresses the window said it serves the page at, in order."""
    if not err_path.exists():
        return []
    lines = err_path.read_text(errors="replace").splitlines()
    marker = "skyecholog: the web page is at "
    return [line[len(marker):].strip() for line in lines if line.startswith(marker)]


def answers(url):
    """The status of the page's API, or None while nothing answers there."""
    try:
        with urllib.request.urlopen(url + "api/status", timeout=5) as reply:
            return json.loads(reply.read())
    except (urllib.error.URLError, ConnectionError, OSError):
        return None


def main():
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        fail("chromium is not installed (scripts/install-deps.sh installs it)")
    work = pathlib.Path(WORK)
    work.mkdir()
    shutil.copy(pathlib.Path(SOURCE) / "data" / "ind1.bmp", work)
    (work / "Skyecholog.ini").write_text(
        "[Record_Options]\nAutoLevel=Off\nTimeStop=1\n\n"
        "[Web_Server]\nEnabled=On\nAddress=127.0.0.1:0\n")
    # A table of one recorded event to start from.
    write_bursts(work / "first.wav", [(1.0, 0.5)], 4.0)
    subprocess.run([CLI, "record", "--input", "first.wav", "--table", "obs.evt",
                    "--start-time", "2026-12-14T21:59:00Z"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    write_bursts(work / "burst.wav", [(1.0, 0.6)], 4.0)

    err = work / "window.err"
    start_listening()
    program = subprocess.Popen([SKYECHOLOG, "obs.evt", "/record"], cwd=work,
                               stdout=subprocess.DEVNULL, stderr=open(err, "w"))
    browser = None
    try:
        app = wait_for("the window on the accessibility bus", application)
        table = wait_for("the event table",
                         lambda: find(app, named(pyatspi.ROLE_TABLE, "Таблица событий")))
        wait_for("the waiting mode", lambda: label_text(app, "Режим: Ожидание"))
        url = wait_for("the page's address on standard error", lambda: addresses(err))[0]
        if not url.startswith("http://127.0.0.1:"):
            fail("the page is served at " + url)
        first_name = rows(table)[0][1]

        browser = DevTools(chromium, str(work / "profile"))
        browser.attach()
        browser.call("Page.enable")
        browser.call("Page.navigate", {"url": url})
        browser.wait_for("(%s) === %s" % (FIRST_EVENT_NAME, json.dumps(first_name)), 30,
                         "the table's event on the page")
        status = answers(url)
        if status["events"] != 1 or status["mode"] != "waiting" or status["table"] != "obs.evt":
            fail("the status reads %r" % status)

        subprocess.run(["paplay", "--device=skyecholog_sink", str(work / "burst.wav")], check=True)
        wait_for("the recorded row", lambda: len(rows(table)) == 2, 20)
        row_time = time.monotonic()
        name = rows(table)[1][1]
        wait_for_new_event(browser, name, row_time, "the window showed its row")

        wav = work / "obs" / (name + ".wav")
        check_audio_duration(browser, wav, RATE)
        picture = browser.evaluate(PICTURE_BYTES)
        shown = base64.b64decode(picture["png"])
        if shown != view_png(CLI, str(wav), "oscillogram", str(work)):
            (work / "page-oscillogram.png").write_bytes(shown)
            fail("the page's oscillogram (page-oscillogram.png) is not the PNG that view draws "
                 "(view-oscillogram.png)")

        # The menu item switches the page off while recording goes on, and on again.
        item = choose_from_popup(table, [MENU_ITEM])
        if item.getRole() not in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM):
            fail("%s is offered as %s" % (MENU_ITEM, item.getRoleName()))
        wait_for("the page to be off", lambda: answers(url) is None, 20)
        choose_from_popup(table, [MENU_ITEM])
        url = wait_for("the page served again", lambda: addresses(err)[1:], 20)[0]
        status = wait_for("the page's status again", lambda: answers(url), 20)
        if status["events"] != 2:
            fail("the status after the page came back reads %r" % status)

        button(app, "Стоп").queryAction().doAction(0)
        wait_for("the stop mode", lambda: label_text(app, "Режим: Стоп"))
        wait_for("the page to end with the recording", lambda: answers(url) is None, 20)
    finally:
        if browser:
            browser.close()
        program.terminate()
        program.wait(10)
    print("window web end to end: 1 passed, 0 failed")


main()

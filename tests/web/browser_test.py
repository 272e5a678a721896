#!/usr/bin/env python3
"""The station's page in a real browser while a recording from standard input produces events.

Headless Chromium is driven through its DevTools protocol over a pipe (standard library only).
The page must show a new event within 3 s of its row, its <audio> element must load the event's
WAV file with the file's duration, its picture must be the PNG that `skyecholog-cli view` draws,
and the colorgramme the PNG that `skyecholog-cli export --colorgramme` writes.

  browser_test.py SKYECHOLOG_CLI [--screenshot OUT.png]
"""
import base64
import json
import math
import os
import queue
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

RATE = 11025
NEW_EVENT_DEADLINE_S = 3.0


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def second_of_audio(rng, burst):
    samples = bytearray(128 + rng.randint(-3, 3) for _ in range(RATE))
    if burst:
        for i in range(1000, 1000 + RATE // 4):
            samples[i] = 128 + int(60 * math.sin(2 * math.pi * 1000 * i / RATE))
    return bytes(samples)


def lines_of(stream, into):
    for line in iter(stream.readline, b""):
        into.put((time.monotonic(), line.decode("utf-8", "replace").rstrip("\n")))


def next_line(lines, what, timeout=60):
    try:
        return lines.get(timeout=timeout)
    except queue.Empty:
        fail("no " + what + " within %d s" % timeout)


class DevTools:
    """Chromium's DevTools protocol over --remote-debugging-pipe: JSON messages ended by NUL."""

    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        # The browser reads fd 3 and writes fd 4.
        high_r, high_w = os.dup(to_browser_r), os.dup(from_browser_w)

        def place():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--mute-audio", "--user-data-dir=" + profile,
                 "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.process = subprocess.Popen([chromium] + flags + ["about:blank"], pass_fds=(3, 4),
                                        preexec_fn=place, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        for fd in (to_browser_r, from_browser_w, high_r, high_w):
            os.close(fd)
        self.buffer = b""
        self.next_id = 0
        self.session = None

    def call(self, method, params=None, session=True, timeout=60):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            while b"\0" in self.buffer:
                raw, self.buffer = self.buffer.split(b"\0", 1)
                answer = json.loads(raw)
                if answer.get("id") == self.next_id:
                    if "error" in answer:
                        fail(method + ": " + json.dumps(answer["error"]))
                    return answer["result"]
            if time.monotonic() > deadline:
                fail("no answer to " + method)
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                fail("the browser went away during " + method)
            self.buffer += chunk

    def attach(self):
        targets = self.call("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": page["targetId"], "flatten": True},
                                 session=False)["sessionId"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True})
        if "exceptionDetails" in result:
            fail("in the page: " + json.dumps(result["exceptionDetails"])[:500])
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.05)
        page = self.evaluate("document.getElementById('connection') ? "
                             "document.getElementById('connection').textContent : "
                             "document.documentElement.outerHTML.slice(0, 300)")
        fail(what + " within %.1f s (the page says: %s)" % (timeout, page))

    def close(self):
        try:
            self.call("Browser.close", session=False, timeout=10)
        except SystemExit:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


FIRST_EVENT_NAME = "document.querySelector('#events li') && " \
                   "document.querySelector('#events li').dataset.name"

PICTURE_BYTES = """(async () => {
  const img = document.querySelector('#events li img.picture');
  if (!img.complete || !img.naturalWidth)
    await new Promise((ok, no) => { img.addEventListener('load', ok, {once: true});
                                    img.addEventListener('error', no, {once: true}); });
  const bytes = new Uint8Array(await (await fetch(img.src)).arrayBuffer());
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return {width: img.naturalWidth, height: img.naturalHeight, png: btoa(text), src: img.src};
})()"""

AUDIO_DURATION = """(async () => {
  const audio = document.querySelector('#events li audio');
  if (audio.readyState < 1)
    await new Promise((ok, no) => { audio.addEventListener('loadedmetadata', ok, {once: true});
                                    audio.addEventListener('error', () => no(new Error('audio ' +
                                      (audio.error && audio.error.message))), {once: true});
                                    audio.load(); });
  return {duration: audio.duration, src: audio.src};
})()"""

COLORGRAMME_BYTES = """(async () => {
  const img = document.getElementById('colorgramme');
  if (img.hidden || !img.naturalWidth) return null;
  const bytes = new Uint8Array(await (await fetch(img.src)).arrayBuffer());
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text);
})()"""


def wait_for_new_event(browser, name, row_time, row_said="its row"):
    """Waits for the event name at the top of the page's list: it must come within the deadline
    of its row, seen at row_time (time.monotonic())."""
    browser.wait_for("(%s) === %s" % (FIRST_EVENT_NAME, json.dumps(name)), 30,
                     "the event " + name + " on the page")
    delay = time.monotonic() - row_time
    print("event %s on the page %.2f s after %s" % (name, delay, row_said))
    if delay > NEW_EVENT_DEADLINE_S:
        fail("%s appeared %.2f s after its row (more than %.1f s)" %
             (name, delay, NEW_EVENT_DEADLINE_S))


def check_audio_duration(browser, wav, rate):
    """The newest event's <audio> element must load its WAV file (8-bit mono) with the file's
    duration."""
    audio = browser.evaluate(AUDIO_DURATION)
    expected = (os.path.getsize(wav) - 44) / rate
    if abs(audio["duration"] - expected) > 0.01:
        fail("the <audio> element says %.3f s, the file holds %.3f s" %
             (audio["duration"], expected))
    return audio


def view_png(cli, wav, mode, folder):
    out = os.path.join(folder, "view-" + mode + ".png")
    subprocess.run([cli, "view", wav, "--mode", mode, "--png", out], check=True,
                   stdout=subprocess.DEVNULL)
    with open(out, "rb") as f:
        return f.read()


def main():
    cli = sys.argv[1]
    screenshot = sys.argv[sys.argv.index("--screenshot") + 1] if "--screenshot" in sys.argv else None
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        fail("chromium is not installed (scripts/install-deps.sh installs it)")
    work = tempfile.mkdtemp(prefix="sky_browser_")
    rng = random.Random(22)
    browser = None
    recorder = None
    messages = queue.Queue()
    try:
        env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR="")
        recorder = subprocess.Popen(
            [cli, "record", "--input", "-", "--http", "127.0.0.1:0", "--rate", str(RATE),
             "--auto-level", "off", "--trigger-level", "20", "--stop-after", "1",
             "--filter", "none", "--pulse-filter", "off", "--start-time", "2026-12-25T10:00:00Z"],
            cwd=work, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)
        rows = queue.Queue()
        threading.Thread(target=lines_of, args=(recorder.stdout, rows), daemon=True).start()
        threading.Thread(target=lines_of, args=(recorder.stderr, messages), daemon=True).start()
        _, line = next_line(messages, "line with the page's address")
        if "http://127.0.0.1:" not in line:
            fail("unexpected first message: " + line)
        url = line[line.index("http://"):].strip()

        def record(seconds_with_bursts):
            for burst in seconds_with_bursts:
                recorder.stdin.write(second_of_audio(rng, burst))
            recorder.stdin.flush()

        record([False, True, False, False])
        _, first_row = next_line(rows, "first event row")
        first_name = first_row.split("\t")[1]

        browser = DevTools(chromium, os.path.join(work, "profile"))
        browser.attach()
        browser.call("Page.enable")
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": 900, "height": 1500, "deviceScaleFactor": 1, "mobile": False})
        browser.call("Page.navigate", {"url": url})
        browser.wait_for("(%s) === %s" % (FIRST_EVENT_NAME, json.dumps(first_name)), 30,
                         "the first event on the page")

        # Each new event shows within the deadline of its row.
        for _ in range(2):
            record([False, True, False, False])
            row_time, row = next_line(rows, "next event row")
            name = row.split("\t")[1]
            wait_for_new_event(browser, name, row_time)
        count = browser.evaluate("document.querySelectorAll('#events li').length")
        if count != 3:
            fail("the page lists %s events, not 3" % count)
        status = browser.wait_for("document.getElementById('events-total').textContent === '3'"
                                  " && document.getElementById('events-hour').textContent", 10,
                                  "the counts of the status")
        if status != "3":
            fail("events this hour shows " + status)

        wav = os.path.join(work, "noname", name + ".wav")
        audio = check_audio_duration(browser, wav, RATE)
        print("audio %s: %.3f s" % (audio["src"], audio["duration"]))

        picture = browser.evaluate(PICTURE_BYTES)
        if base64.b64decode(picture["png"]) != view_png(cli, wav, "oscillogram", work):
            fail("the page's oscillogram is not the PNG that view draws")
        if (picture["width"], picture["height"]) != (399, 157):
            fail("the picture shows as %sx%s" % (picture["width"], picture["height"]))
        browser.evaluate("(() => { const s = document.getElementById('picture-mode');"
                         " s.value = 'spectrogram'; s.dispatchEvent(new Event('change')); })()")
        browser.wait_for("document.querySelector('#events li img.picture').src"
                         ".endsWith('mode=spectrogram')", 10, "the spectrogram asked for")
        picture = browser.evaluate(PICTURE_BYTES)
        if base64.b64decode(picture["png"]) != view_png(cli, wav, "spectrogram", work):
            fail("the page's spectrogram is not the PNG that view draws")

        bars = browser.wait_for("document.querySelectorAll('#chart rect.bar').length", 10,
                                "the hourly chart")
        marks = browser.evaluate("[...document.querySelectorAll('#chart text.mark')]"
                                 ".map(t => t.textContent)")
        if bars != 1 or marks != ["3"]:
            fail("the hourly chart has %s bars marked %s, not one of 3" % (bars, marks))
        colorgramme = browser.wait_for(COLORGRAMME_BYTES, 10, "the colorgramme")

        if screenshot:
            shot = browser.call("Page.captureScreenshot",
                                {"format": "png", "captureBeyondViewport": True})
            with open(screenshot, "wb") as f:
                f.write(base64.b64decode(shot["data"]))
            print("screenshot in " + screenshot)

        recorder.stdin.close()
        if recorder.wait(timeout=60) != 0:
            fail("the recorder ended with status %d" % recorder.returncode)
        exported = subprocess.run(
            [cli, "export", "--colorgramme", os.path.join(work, "noname.evt"), "--observer",
             "noname", "--out", work], check=True, capture_output=True, text=True)
        with open(exported.stdout.strip(), "rb") as f:
            if f.read() != base64.b64decode(colorgramme):
                fail("the page's colorgramme is not the one export writes")
        print("ok")
    except SystemExit:
        # What the recorder said, for the failure's reason.
        while recorder is not None and not messages.empty():
            print("recorder: " + messages.get()[1], file=sys.stderr)
        raise
    finally:
        if browser:
            browser.close()
        if recorder and recorder.poll() is None:
            recorder.kill()
            recorder.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

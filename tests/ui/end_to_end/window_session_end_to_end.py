"""A session at the window as a user has it: a table of 300 recorded events opened from the
command line; the audio view switched to the spectrogram through the popup menu; the report
written through the menu; the last three events played in sequence into the test sound server
and recorded from its monitor; an event deleted and the table saved with F2; a new table begun
and the saved file loaded again through the menu; the window closed, its settings kept."""
import filecmp
import pathlib
import shutil
import struct
import subprocess
import sys

import pyatspi

from window_driver import (answer, application, button, choose_from_popup, click, extents, fail,
                           find, key, label_text, named, read_wave, row_count, rows, showing,
                           sound_runs, start_listening, tone, wait_for, write_wave, xdotool)

SKYECHOLOG, CLI, SOURCE, WORK = sys.argv[1:5]
RATE = 11025
# The last three events' tones (seconds): told apart by their lengths when they come back.
LAST_TONES = [0.3, 0.6, 0.9]


def record_run(work, start_time, tones):
    """Records a sound of tones 2.5 s apart with the headless front end: one event each."""
    samples = bytearray([128]) * int((sum(tones) + 2.5 * len(tones) + 3) * RATE)
    t = 1.0
    for length in tones:
        tone(samples, RATE, t, length)
        t += length + 2.5
    write_wave(work / "run.wav", RATE, samples)
    subprocess.run([CLI, "record", "--input", "run.wav", "--table", "obs.evt", "--start-time",
                    start_time], cwd=work, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    (work / "run.wav").unlink()


def table_file_rows(path):
    """The rows of a table file (a little-endian count, then three length-prefixed cells a row),
    None while it is not whole."""
    data = path.read_bytes()
    try:
        count = struct.unpack_from("<I", data)[0]
        at, found = 4, []
        for _ in range(count):
            cells = []
            for _ in range(3):
                n = data[at]
                cells.append(data[at + 1:at + 1 + n].decode())
                at += 1 + n
            found.append(cells)
    except (IndexError, struct.error, UnicodeDecodeError):
        return None
    return found if at == len(data) else None


def crop(source, out, x, y, width, height, source_format="png"):
    subprocess.run(["convert", source_format + ":-", "-crop", "%dx%d+%d+%d" % (width, height, x, y),
                    "+repage", str(out)], input=source.read_bytes() if isinstance(source, pathlib.Path)
                   else source, check=True)
    return out


def same_pictures(a, b):
    result = subprocess.run(["compare", "-metric", "AE", str(a), str(b), "null:"],
                            capture_output=True, text=True)
    return result.stderr.strip() == "0"


def bar_pixels(node):
    """How many pixels of node on the screen have the bluish colour of the chart's bars."""
    e = extents(node)
    screen = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
    pixels = subprocess.run(["convert", "xwd:-", "-crop", "%dx%d+%d+%d" % (e.width, e.height, e.x, e.y),
                             "+repage", "-depth", "8", "rgb:-"], input=screen, check=True,
                            capture_output=True).stdout
    return sum(1 for i in range(0, len(pixels) - 2, 3)
               if pixels[i + 2] > pixels[i] + 40 and pixels[i + 2] > pixels[i + 1] + 40)


def view_matches(work, app, view, expected):
    """Whether the audio view shows the picture expected between its labels (they lie over it)."""
    e = extents(view)
    top = extents(find(app, lambda n: n.name.startswith("Файл:")))
    bottom = extents(find(app, lambda n: n.name.startswith("Формат звука")))
    y, height = top.y + top.height - e.y, bottom.y - top.y - top.height
    screen = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
    shown = crop(screen, work / "view.png", e.x, e.y + y, e.width, height, "xwd")
    return same_pictures(shown, crop(expected, work / "expected-part.png", 0, y, e.width, height))


def current_row(table):
    selected = table.queryTable().getSelectedRows()
    return selected[0] if len(selected) == 1 else None


def main():
    work = pathlib.Path(WORK)
    work.mkdir()
    shutil.copy(pathlib.Path(SOURCE) / "data" / "ind1.bmp", work)
    (work / "Skyecholog.ini").write_text(
        "[Record_Options]\nAutoLevel=Off\nTimeStop=1\n"
        "[Other_Options]\nWaveViewMode=oscilloscope\nEnableFillWave=Off\nContrastOfSpectrogramma=10\n")
    # Three nights of recording, 300 events.
    record_run(work, "2026-12-14T21:40:00Z", [0.15] * 100)
    record_run(work, "2026-12-15T03:10:00Z", [0.2] * 100)
    record_run(work, "2026-12-15T22:05:00Z", [0.15] * 97 + LAST_TONES)
    table_rows = table_file_rows(work / "obs.evt")
    if table_rows is None or len(table_rows) != 300:
        fail("the recorded table is not one of 300 rows")

    start_listening()
    program = subprocess.Popen([SKYECHOLOG, "obs.evt"], cwd=work, stdout=subprocess.DEVNULL,
                               stderr=open(work / "window.err", "w"))
    try:
        session(work, table_rows)
        # Closed as a user closes a window (the window manager's Alt+F4): the changed view mode
        # is kept when the question says so.
        key("alt+F4")
        answer(application(), "Сохранить текущие настройки?", "Да")
        status = program.wait(20)
        if status != 0:
            fail("the window ended with status %d" % status)
        if "WaveViewMode=spectrograph" not in (work / "Skyecholog.ini").read_text(errors="replace"):
            fail("the settings file does not keep the spectrogram")
    finally:
        if program.poll() is None:
            program.terminate()
            program.wait(10)
    print("window session end to end: 1 passed, 0 failed")


def session(work, table_rows):
    app = wait_for("the window on the accessibility bus", application)
    table = wait_for("the event table", lambda: find(app, named(pyatspi.ROLE_TABLE, "Таблица событий")))
    wait_for("the 300 rows", lambda: row_count(table) == 300)
    for n, row in enumerate(rows(table)):
        if row[:3] != table_rows[n] or row[3].strip() != "+":
            fail("the grid's row %d reads %r, the file's %r" % (n + 1, row, table_rows[n]))
    # The play-through button appears from a width of 451 on: the user widens the window.
    window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Skyecholog$"],
                            check=True, capture_output=True, text=True).stdout.split()[0]
    xdotool("windowsize", window, 612, 768)
    play = button(app, "Воспроизведение подряд")
    wait_for("the play-through button", lambda: showing(play))

    # The spectrogram through the popup menu of the audio view.
    view = find(app, lambda n: n.name == "Звуковой файл")
    click(table.queryTable().getAccessibleAt(0, 1))
    wait_for("the first event in the view", lambda: label_text(app, "Файл:") == "Файл: %s.wav" % table_rows[0][1])
    item = choose_from_popup(view, ["Отображение звуковых файлов", "Спектрограмма"])
    contrast = find(app, lambda n: n.name == "Контраст")
    wait_for("the contrast control of the spectrogram", lambda: showing(contrast), 10)
    if not item.getState().contains(pyatspi.STATE_CHECKED):
        fail("the menu's Спектрограмма is not checked after choosing it")
    # The view shows what the headless front end draws of the same file at the same width.
    width = extents(view).width
    expected = work / "expected-view.png"
    subprocess.run([CLI, "view", "obs/%s.wav" % table_rows[0][1], "--mode", "spectrogram",
                    "--contrast", "10", "--width", str(width), "--png", str(expected)],
                   cwd=work, check=True, stdout=subprocess.DEVNULL)
    wait_for("the spectrogram on the screen", lambda: view_matches(work, app, view, expected), 10)

    # The report through the popup menu of the table, against the headless front end's.
    choose_from_popup(table, ["Отчет"])
    answer(app, "Отчет о наблюдениях сохранен в файле obs.rep", "OK", caption="Внимание!")
    (work / "cli").mkdir()
    shutil.copy(work / "obs.evt", work / "cli")
    subprocess.run([CLI, "report", "obs.evt"], cwd=work / "cli", check=True, stdout=subprocess.DEVNULL)
    if not filecmp.cmp(work / "obs.rep", work / "cli" / "obs.rep", shallow=False):
        fail("the window's report differs from the headless front end's")
    if not all(hour in (work / "obs.rep").read_bytes() for hour in (b"21.00-22.00", b"03.00-04.00", b"22.00-23.00")):
        fail("the report does not list the three hours of the table")

    play_last_three(work, app, table, play, table_rows)
    save_and_load(work, app, table, table_rows)


def play_last_three(work, app, table, play, table_rows):
    """The last three events played through from the third last row on, recorded from the sound
    server's monitor: three sounds of the events' lengths in order, each pause the rest of the
    last file, 2 s and the start of the next file."""
    click(table)
    key("ctrl+End", "Up", "Up")
    wait_for("the third last row", lambda: current_row(table) == 297, 10)
    wait_for("its event in the view", lambda: label_text(app, "Файл:") == "Файл: %s.wav" % table_rows[297][1])
    capture = work / "played.raw"
    # A short latency keeps the null sink taking its streams' samples as they come; with the
    # default one it takes them in large blocks, the player's buffer seldom runs dry, and the
    # sounds' ends come late.
    parec = subprocess.Popen(["parec", "--device=skyecholog_sink.monitor", "--format=u8",
                              "--rate=%d" % RATE, "--channels=1", "--latency-msec=10", "--raw",
                              str(capture)])
    try:
        # The recorder is running once its first silence arrived.
        wait_for("the recorder", lambda: capture.exists() and capture.stat().st_size > RATE // 10, 10)
        click(play)
        wait_for("the playback mode", lambda: label_text(app, "Режим: Воспроизведение"), 10)
        wait_for("the last row during the playback", lambda: current_row(table) == 299, 30)
        wait_for("the end of the playback", lambda: label_text(app, "Режим: Стоп"), 30)
        # What the server still holds: half a second more of recording.
        until = capture.stat().st_size + RATE // 2
        wait_for("the rest of the sound", lambda: capture.stat().st_size >= until, 10)
    finally:
        parec.terminate()
        parec.wait(10)
    runs = sound_runs(capture.read_bytes(), RATE)
    if len(runs) != 3:
        fail("%d sounds arrived instead of 3: %r" % (len(runs), [(a / RATE, b / RATE) for a, b in runs]))
    # Where each file's tone lies: the silence before it and after it.
    places = []
    for row in table_rows[297:]:
        rate, samples = read_wave(work / "obs" / (row[1] + ".wav"))
        tones = sound_runs(samples, rate)
        if len(tones) != 1:
            fail("the file of %s holds %d tones" % (row[1], len(tones)))
        places.append((tones[0][0] / rate, (len(samples) - tones[0][1] - 1) / rate))
    for n, ((first, last), length) in enumerate(zip(runs, LAST_TONES)):
        heard = (last + 1 - first) / RATE
        if abs(heard - length) > 0.03:
            fail("sound %d lasted %.3f s instead of %.2f s" % (n + 1, heard, length))
        if n:
            gap = (first - runs[n - 1][1]) / RATE
            silences = places[n - 1][1] + places[n][0]
            print("pause before sound %d: %.3f s = the files' silences %.3f s + %.3f s" %
                  (n + 1, gap, silences, gap - silences))
            if abs(gap - silences - 2.0) > 0.05:
                fail("%.3f s between the files before sound %d instead of 2 s" % (gap - silences, n + 1))


def save_and_load(work, app, table, table_rows):
    """The first event deleted, F2, a new table and the saved file loaded through the menu."""
    click(table)
    key("ctrl+Home")
    wait_for("the first row", lambda: current_row(table) == 0, 10)
    key("Delete")
    answer(app, "Удалить текущее событие %s?" % table_rows[0][1], "Да")
    wait_for("299 rows", lambda: row_count(table) == 299, 10)
    kept = [r[:3] for r in rows(table)]
    if [r[1] for r in kept] != [r[1] for r in table_rows[1:]]:
        fail("the rows after the delete read %r" % kept[:3])
    before = (work / "obs.evt").stat().st_mtime_ns
    key("F2")
    wait_for("the saved file", lambda: (work / "obs.evt").stat().st_mtime_ns != before, 10)
    wait_for("the file to hold the grid's rows", lambda: table_file_rows(work / "obs.evt") == kept, 10)

    key("shift+Delete")
    answer(app, "Вы действительно хотите очистить таблицу событий?", "Да")
    # An empty table shows one blank row.
    wait_for("the new empty table", lambda: row_count(table) == 1 and rows(table)[0][1] == "" and label_text(app, "noname"), 10)
    chart = find(app, lambda n: n.name == "Диаграмма" and n.getRole() != pyatspi.ROLE_MENU_ITEM)
    wait_for("the empty chart", lambda: bar_pixels(chart) == 0, 10)
    choose_from_popup(table, ["Загрузить таблицу из файла"])
    dialog = wait_for("the open dialog", lambda: find(app, lambda n: n.getRole() == pyatspi.ROLE_DIALOG and n.name == "Загрузить таблицу"))
    wait_for("the dialog's focus", lambda: find(dialog, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.getState().contains(pyatspi.STATE_FOCUSED)), 10)
    xdotool("type", "--delay", 20, str(work / "obs.evt"))
    key("Return")
    wait_for("the loaded rows", lambda: row_count(table) == 299, 20)
    if [r[:3] for r in rows(table)] != kept:
        fail("the loaded table's rows differ from the saved ones")
    # The load draws the chart: bars of the three hours.
    wait_for("the chart's bars", lambda: bar_pixels(chart) > 1000, 10)
    wait_for("the table's name", lambda: label_text(app, "obs"), 10)


main()

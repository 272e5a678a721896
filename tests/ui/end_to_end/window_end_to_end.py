"""The window as a user meets it: started with a table and /record, it records the bursts played
into the test sound server; the rows, the count label and the files are read through the
accessibility tree, the stop button is pressed there, and the question of the delete command is
answered there too."""
import pathlib
import shutil
import subprocess
import sys
import time

import pyatspi

from window_driver import (answer, application, button, click, fail, find, key, label_text, named, rows,
                           tone, wait_for, write_wave)

SKYECHOLOG, CLI, SOURCE, WORK = sys.argv[1:5]
RATE = 44100


def write_bursts(path, bursts, seconds):
    samples = bytearray([128]) * int(seconds * RATE)
    for start, length in bursts:
        tone(samples, RATE, start, length)
    write_wave(path, RATE, samples)


def main():
    work = pathlib.Path(WORK)
    work.mkdir()
    shutil.copy(pathlib.Path(SOURCE) / "data" / "ind1.bmp", work)
    (work / "Skyecholog.ini").write_text("[Record_Options]\nAutoLevel=Off\nTimeStop=1\n")
    # A table of one recorded event to start from.
    write_bursts(work / "first.wav", [(1.0, 0.5)], 4.0)
    subprocess.run([CLI, "record", "--input", "first.wav", "--table", "obs.evt",
                    "--start-time", "2026-12-14T21:59:00Z"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    write_bursts(work / "bursts.wav", [(2.0, 0.5), (5.0, 0.5)], 8.0)

    program = subprocess.Popen([SKYECHOLOG, "obs.evt", "/record"], cwd=work,
                               stdout=subprocess.DEVNULL, stderr=open(work / "window.err", "w"))
    try:
        app = wait_for("the window on the accessibility bus", application)
        frame = wait_for("the window's frame", lambda: app[0] if app.childCount else None)
        if frame.getRole() != pyatspi.ROLE_FRAME or frame.name != "Skyecholog":
            fail("the window is shown to screen readers as %s %r" % (frame.getRoleName(), frame.name))
        table = wait_for("the event table", lambda: find(app, named(pyatspi.ROLE_TABLE, "Таблица событий")))
        start = rows(table)
        if len(start) != 1 or start[0][1] != "14_12_2026_21-59_0":
            fail("the table from the command line is not shown: %r" % start)
        # The blink is over and the recorder waits for a burst.
        wait_for("the waiting mode", lambda: label_text(app, "Режим: Ожидание"))
        if label_text(app, "Всего событий") != "Всего событий: 1":
            fail("count label reads %r" % label_text(app, "Всего событий"))
        time.sleep(1.0)
        subprocess.run(["paplay", "--device=skyecholog_sink", str(work / "bursts.wav")], check=True)
        wait_for("two recorded rows", lambda: len(rows(table)) == 3, 20)
        recorded = rows(table)
        if [r[0] for r in recorded] != ["1", "2", "3"] or recorded[2][3] != "+":
            fail("rows read %r" % recorded)
        wait_for("the count label", lambda: label_text(app, "Всего событий") == " Всего событий: 3")
        for row in recorded[1:]:
            if not (work / "obs" / (row[1] + ".wav")).is_file():
                fail("no audio file for " + row[1])

        button(app, "Стоп").queryAction().doAction(0)
        wait_for("the stop mode", lambda: label_text(app, "Режим: Стоп"))

        # Delete the current (last) event through its menu command with the file deleted too.
        box = find(app, lambda n: n.name == "Удалять аудио файлы" and n.getRole() == pyatspi.ROLE_CHECK_BOX)
        if box is None:
            fail("no check box Удалять аудио файлы")
        box.queryAction().doAction(0)
        # Del with the keyboard focus in the table deletes the current (last) event. A click on
        # that row puts the focus there.
        click(table.queryTable().getAccessibleAt(2, 1))
        wait_for("the focus in the table", lambda: table.getState().contains(pyatspi.STATE_FOCUSED), 5)
        key("Delete")
        answer(app, "Удалить текущее событие %s?" % recorded[2][1], "Да")
        wait_for("two rows left", lambda: len(rows(table)) == 2, 10)
        if [r[1] for r in rows(table)] != [recorded[0][1], recorded[1][1]]:
            fail("the rows after the delete read %r" % rows(table))
        if (work / "obs" / (recorded[2][1] + ".wav")).exists():
            fail("the deleted event's file is still there")
        if not (work / "obs" / (recorded[1][1] + ".wav")).exists():
            fail("another event's file went too")
    finally:
        program.terminate()
        program.wait(10)
    print("window end to end: 1 passed, 0 failed")


main()

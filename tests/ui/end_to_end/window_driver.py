"""Driving the real window from outside as a user would: the mouse and the keyboard through
xdotool on the test's X display, and what the window shows read back through the accessibility
tree (AT-SPI). Qt leaves popup menus out of the application's part of the tree, but it announces a
popup when it shows and each item as it becomes active: the menus are walked with the keyboard,
and those events tell where the walk is."""
import math
import subprocess
import sys
import time
import wave

import pyatspi
from gi.repository import GLib

# The push-down buttons stay down when pressed, so Qt offers them as check boxes.
BUTTONS = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


_MENU_ITEMS = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM,
               pyatspi.ROLE_MENU)
_focused = []  # the menu items that became active, in order
_popups = []  # the popup menus that were shown, in order


def _on_event(event):
    if not event.detail1:
        return
    try:
        role = event.source.getRole()
    except Exception:  # gone already
        return
    if event.type.startswith("object:state-changed:focused") and role in _MENU_ITEMS:
        _focused.append(event.source)
    elif event.type.startswith("object:state-changed:showing") and role == pyatspi.ROLE_POPUP_MENU:
        _popups.append(event.source)


def pump():
    """Hands the accessibility events that arrived to their listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, check, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump()
        value = check()
        if value:
            return value
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def find(root, predicate):
    """The first accessible below root (root included) for which predicate holds."""
    stack = [root]
    while stack:
        node = stack.pop()
        try:
            if predicate(node):
                return node
            stack.extend(node[i] for i in reversed(range(node.childCount)))
        except Exception:  # a node that went away while we walked
            continue
    return None


def named(role, name):
    return lambda n: n.getRole() == role and n.name == name


def everything(root):
    found = []
    find(root, lambda n: found.append(n) and False)
    return found


def application():
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop[i]
            if app is not None and app.name.lower() == "skyecholog":
                return app
    except Exception:  # the registry is not up yet
        pass
    return None


def start_listening():
    pyatspi.Registry.registerEventListener(_on_event, "object:state-changed:focused",
                                           "object:state-changed:showing")


def label_text(app, prefix):
    label = find(app, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name.lstrip().startswith(prefix))
    return label.name if label else None


def rows(table):
    t = table.queryTable()
    return [[t.getAccessibleAt(r, c).name for c in range(t.nColumns)] for r in range(t.nRows)]


def row_count(table):
    return table.queryTable().nRows


def button(app, name):
    found = find(app, lambda n: n.name == name and n.getRole() in BUTTONS)
    if found is None:
        fail("no button named %s: %r" % (name, [(n.name, n.getRoleName()) for n in everything(app) if name in n.name]))
    return found


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def click(node, button_number=1, at=None):
    """Clicks the middle of node (or the point at, relative to its corner)."""
    e = extents(node)
    x, y = at if at else (e.width // 2, e.height // 2)
    xdotool("mousemove", e.x + x, e.y + y, "click", button_number)


def key(*names):
    xdotool("key", "--delay", 40, *names)


def showing(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)


def choose_from_popup(where, path, at=None):
    """Opens the popup menu with a right click on where and chooses the item at the end of path
    (the captions of the submenus, then of the item) with the keyboard: Down until the item is
    active, Right into a submenu (which opens with its first item active), Return on the item.
    Returns the item's accessible."""
    pump()
    _focused.clear()
    _popups.clear()
    click(where, 3, at)
    wait_for("the popup menu", lambda: _popups, 10)
    item = None  # a popup opened by the mouse has no active item
    for depth, caption in enumerate(path):
        for _ in range(30):
            if item is not None and item.name == caption:
                break
            before = len(_focused)
            key("Down")
            wait_for("an item of the menu to become active", lambda: len(_focused) > before, 5)
            item = _focused[-1]
        else:
            fail("no item %r in the menu %r" % (caption, path[:depth]))
        if depth + 1 < len(path):
            before = len(_focused)
            key("Right")
            wait_for("the submenu " + caption, lambda: len(_focused) > before, 5)
            item = _focused[-1]
    key("Return")
    return item


def answer(app, question, button_caption, caption=None):
    """Presses the button of the message box that asks question (whose title is caption, when
    one is given)."""
    box = wait_for("the question " + question, lambda: find(app, lambda n: n.getRole() in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and showing(n) and find(n, lambda m: m.name == question)))
    if caption is not None and box.name != caption:
        fail("the box %r has the title %r instead of %r" % (question, box.name, caption))
    find_button = lambda: find(box, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name.replace("&", "") == button_caption)
    end = time.monotonic() + 30
    while find_button() is None:
        if time.monotonic() > end:
            fail("no button %s in the box %r: %r" % (button_caption, question, [(n.getRoleName(), n.name) for n in everything(box)]))
        time.sleep(0.05)
    find_button().queryAction().doAction(0)
    wait_for("the box to close", lambda: not showing(box), 10)


def write_wave(path, rate, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(1)
        out.setframerate(rate)
        out.writeframes(bytes(samples))


def tone(samples, rate, start, length, frequency=1000, amplitude=100):
    """Writes a tone into unsigned 8-bit samples from start for length seconds."""
    for i in range(int(start * rate), int((start + length) * rate)):
        samples[i] = 128 + round(amplitude * math.sin(2 * math.pi * frequency * i / rate))


def sound_runs(samples, rate):
    """Where the sounds lie in unsigned 8-bit samples: (first, last) sample of each run of
    magnitude 30 or more, joining gaps shorter than 10 ms (a tone's zero crossings)."""
    runs = []
    join = rate // 100
    for i, s in enumerate(samples):
        if abs(s - 128) < 30:
            continue
        if runs and i - runs[-1][1] <= join:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    return runs


def read_wave(path):
    with wave.open(str(path), "rb") as f:
        return f.getframerate(), f.readframes(f.getnframes())

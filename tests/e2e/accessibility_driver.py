"""What a screen reader finds in the real window, read over the desktop's accessibility bus.

Run by accessibility_test.sh inside a private D-Bus session on a virtual X server:

    accessibility_driver.py RECORD [--announce] -- COMMAND...

Turns the accessibility bus on as a screen reader does, starts COMMAND (the program), and checks
the tree of controls (roles, names, descriptions, the link's one action), the count of a typed
query on the query box and the list, the focus on a row when the list is entered with Tab, and
that the link's action opens it: the program the desktop has for http (a script that writes its
arguments to RECORD) is started with the address, and the link reports itself visited. With
--announce the count must also come as a polite announcement once the typing settles.
Exit code 0 passes, 1 fails, 77 skips (the bindings for the accessibility bus are missing).
"""

import os
import subprocess
import sys
import time

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib
except (ImportError, ValueError) as missing:
    print(f"SKIP: no GObject bindings for AT-SPI ({missing})")
    sys.exit(77)

TITLE = "Quivella3.0 "
CAPTION = "共搜索到："
LINK_CAPTION = "搜不到答案？欢迎来扩充答题！"
LINK_ADDRESS = "http://tieba.baidu.com/p/3709030136"
WAIT = 60.0  # seconds for any one wait; the sanitized program starts slowly

events = []  # (type, detail1, source, any_data), in the order they came


def fail(message):
    print(f"FAIL: {message}")
    sys.exit(1)


def pump(seconds):
    """Lets the bus deliver events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(what, test, seconds=WAIT):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump(0.1)
        try:
            value = test()
        except GLib.Error:
            value = None  # an object that went away while it was read
        if value:
            return value
    fail(f"timed out waiting for {what}")


def enable_accessibility_bus():
    """Sets the flag a screen reader sets, which turns on the toolkit's bridge."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session.call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
        None, Gio.DBusCallFlags.NONE, -1, None)


def listen(*kinds):
    def record(event):
        events.append((event.type, event.detail1, event.source, event.any_data))

    listener = Atspi.EventListener.new(record)
    for kind in kinds:
        listener.register(kind)
    return listener


def find_window(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application.get_process_id() != pid:
            continue
        for child in range(application.get_child_count()):
            window = application.get_child_at_index(child)
            if window is not None and window.get_name() == TITLE:
                return window
    return None


def controls(window):
    """The window's children as (role, name, description)."""
    found = []
    for index in range(window.get_child_count()):
        child = window.get_child_at_index(index)
        found.append((child.get_role(), child.get_name(), child.get_description()))
    return found


def child_with(window, role):
    for index in range(window.get_child_count()):
        child = window.get_child_at_index(index)
        if child.get_role() == role:
            return child
    fail(f"no {role.value_nick} in the window")


def has_state(accessible, state):
    return accessible.get_state_set().contains(state)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True)


def focused_row(table):
    """The row of the cell that has the focus, from the last focus change; None otherwise."""
    for kind, detail, source, _ in reversed(events):
        if kind == "object:state-changed:focused" and detail == 1:
            if source.get_role() != Atspi.Role.TABLE_CELL or not has_state(
                    source, Atspi.StateType.FOCUSED):
                return None
            return Atspi.Table.get_row_at_index(table, source.get_index_in_parent())
    return None


def main():
    arguments = sys.argv[1:]
    record = arguments.pop(0)
    announce = arguments[0] == "--announce"
    command = arguments[arguments.index("--") + 1:]

    enable_accessibility_bus()
    Atspi.init()
    # Referenced until the end: the listener stops when it is collected.
    listener = listen("object:state-changed:focused", "object:announcement",
                      "object:property-change:accessible-description")
    program = subprocess.Popen(command)
    try:
        check(program, record, announce)
    finally:
        if program.poll() is None:
            program.terminate()
            program.wait(30)
        del listener


def check(program, record, announce):
    window = wait_for("the window on the accessibility bus", lambda: find_window(program.pid))

    # The tree as a reader finds it.
    expected = [
        (Atspi.Role.TEXT, "查询题目", ""),
        (Atspi.Role.TABLE, "搜索结果", ""),
        (Atspi.Role.LABEL, CAPTION, ""),
        (Atspi.Role.LABEL, "", ""),
        (Atspi.Role.LABEL, "2015.4.18 (By:reedwarbler 000-0000)", ""),
        (Atspi.Role.LINK, LINK_CAPTION, LINK_ADDRESS),
    ]
    if controls(window) != expected:
        def spelt(tree):
            return [(role.value_nick, name, description) for role, name, description in tree]

        fail(f"the window's controls are {spelt(controls(window))}, expected {spelt(expected)}")
    box = child_with(window, Atspi.Role.TEXT)
    table = child_with(window, Atspi.Role.TABLE)
    count = window.get_child_at_index(3)  # the label after the caption, empty until a search
    link = child_with(window, Atspi.Role.LINK)
    if Atspi.Action.get_n_actions(link) != 1 or Atspi.Action.get_action_name(link, 0) != "Press":
        fail("the link does not have the one action Press")
    if has_state(link, Atspi.StateType.FOCUSABLE) or has_state(link, Atspi.StateType.VISITED):
        fail("the link is focusable or visited before anyone pressed it")
    wait_for("the focus in the query box", lambda: has_state(box, Atspi.StateType.FOCUSED))

    # A typed query: the count is the description of the box and the list, as the labels show it.
    window_id = subprocess.run(["xdotool", "search", "--name", "^Quivella3\\.0 $"], check=True,
                               capture_output=True, text=True).stdout.split()[0]

    def described(text):
        return (box.get_description() == text and table.get_description() == text
                and CAPTION + count.get_name() == text)

    # Announcements, where the toolkit makes them: (text, politeness), AT-SPI's polite being 1.
    def announcements():
        return [(data, detail) for kind, detail, _, data in events
                if kind == "object:announcement"]

    events.clear()
    xdotool("type", "--window", window_id, "--delay", "30", "zqzqzq")
    nothing = CAPTION + "0 条"
    wait_for("the count of a query that finds nothing", lambda: described(nothing))
    if announce:
        # Once the typing has settled, not at each of the six keystrokes.
        wait_for("the announcement of the count", lambda: (nothing, 1) in announcements())
        pump(1.5)
        if len(announcements()) >= 6 or announcements()[-1] != (nothing, 1):
            fail(f"announced {announcements()} for six keystrokes, expected {nothing!r} once")
    events.clear()
    xdotool("key", "--window", window_id, "BackSpace", "BackSpace", "BackSpace", "BackSpace",
            "BackSpace", "BackSpace")
    xdotool("type", "--window", window_id, ".")
    rows = wait_for("rows for the query '.'", lambda: Atspi.Table.get_n_rows(table))
    found = CAPTION + f"{rows} 条"
    wait_for(f"the description {found!r}", lambda: described(found))
    if announce:
        wait_for("the announcement of the new count", lambda: (found, 1) in announcements())
        pump(1.5)
        if announcements()[-1] != (found, 1):
            fail(f"announced {announcements()}, expected {found!r} last")

    # An invalid query leaves the labels, and so the descriptions, as they were; the same count
    # again changes nothing either (a reader may speak every change of the description).
    events.clear()
    xdotool("type", "--window", window_id, "(")
    wait_for("the empty list of an invalid query", lambda: Atspi.Table.get_n_rows(table) == 0)
    pump(0.5)
    if not described(found):
        fail(f"an invalid query changed the description to {box.get_description()!r}")
    xdotool("key", "--window", window_id, "BackSpace")
    wait_for("the rows back", lambda: Atspi.Table.get_n_rows(table) == rows)
    pump(0.5)
    changes = [kind for kind, *_ in events
               if kind == "object:property-change:accessible-description"]
    if changes:
        fail(f"{len(changes)} description changes for a count that stayed {found!r}")

    # Entering the list puts the reader on a row: the first, then the one the user left.
    events.clear()
    xdotool("key", "--window", window_id, "Tab")
    wait_for("the focus on the first row after Tab", lambda: focused_row(table) == 0)
    xdotool("key", "--window", window_id, "Down")
    wait_for("the focus on the second row after Down", lambda: focused_row(table) == 1)
    xdotool("key", "--window", window_id, "Tab")
    wait_for("the focus back in the query box", lambda: has_state(box, Atspi.StateType.FOCUSED))
    events.clear()
    xdotool("key", "--window", window_id, "Tab")
    wait_for("the focus on the second row after entering again", lambda: focused_row(table) == 1)
    pump(1.0)  # nothing later takes the reader off the row
    if focused_row(table) != 1:
        fail("the focus left the row for the bare table")

    # The link's action opens it with the desktop's program for http.
    Atspi.Action.do_action(link, 0)
    opened = wait_for("the program for http", lambda: os.path.exists(record) and open(
        record, encoding="utf-8").read().split("\n"))
    if opened[:2] != ["browser", LINK_ADDRESS]:
        fail(f"the program for http was started as {opened}")
    wait_for("the link's visited state", lambda: has_state(link, Atspi.StateType.VISITED))

    # Esc still closes the window, and the program ends cleanly with the bridge in use. The key's
    # release may find the window gone already.
    subprocess.run(["xdotool", "key", "--window", window_id, "Escape"], stderr=subprocess.DEVNULL)
    try:
        status = program.wait(WAIT)
    except subprocess.TimeoutExpired:
        fail("the program did not end after Esc")
    if status != 0:
        fail(f"exit code {status} after Esc, expected 0")

    print(f"PASS: names, count {found!r} on the box and the list"
          f"{' and announced' if announce else ''}, a row on entering the list, the link opened")


if __name__ == "__main__":
    main()

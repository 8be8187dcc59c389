#!/usr/bin/python3
"""Reads the running Tessarine over the accessibility bus (AT-SPI), as a screen reader
does, and drives it by the press actions alone: the names and roles of the main
window's controls, a mapping, the previews' error figures, and the Design View's table,
legend and caption. Exits 0 when all is as expected, 1 with a message otherwise."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

TIMEOUT_SECONDS = 20


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, find):
    end = time.time() + TIMEOUT_SECONDS
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "tessarine":
            return app
    return None


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def named(node, name):
    for child in children(node):
        if child.get_name() == name:
            return child
    return None


def expect(condition, message):
    if not condition:
        fail(message)


def press(node):
    action = node.get_action_iface()
    expect(action is not None, node.get_name() + " has no actions")
    names = [action.get_action_name(i) for i in range(action.get_n_actions())]
    expect("Press" in names, node.get_name() + " cannot be pressed: " + str(names))
    action.do_action(names.index("Press"))


app = wait_for("the program on the bus", application)
main = wait_for("the main window", lambda: named(app, "Tessarine"))
expect(main.get_role_name() == "frame", "the main window is a " + main.get_role_name())

buttons = ["Source picture"] + ["Palette %d" % p for p in range(1, 17)]
buttons += ["Closest Color", "Semi-Random (Speckly)"]
for name in buttons:
    control = named(main, name)
    expect(control is not None, "no control named " + repr(name))
    expect(control.get_role_name() == "push button", name + " is a " + control.get_role_name())
for name in ["Cell Side:", "Cell Font Size:", "Between Cells:"]:
    boxes = [c for c in children(main) if c.get_role_name() == "text" and c.get_name() == name]
    expect(len(boxes) == 1, "no text box named " + repr(name))
unnamed = [c.get_role_name() for c in children(main)
           if c.get_role_name() in ("filler", "push button", "text") and not c.get_name()]
expect(not unnamed, "unnamed controls: " + str(unnamed))

press(named(main, "Closest Color"))
sentence = wait_for("the sentence", lambda: next(
    (c for c in children(main) if c.get_role_name() == "label"
     and c.get_name().startswith("I think the most accurate palette would be ")), None))
description = wait_for("an error figure", lambda: named(main, "Palette 5").get_description()
                       if named(main, "Palette 5").get_description().startswith("Error ")
                       else None)
float(description[len("Error "):])

press(named(main, "Palette 5"))
view = wait_for("the Design View", lambda: named(app, "Design View"))
parts = {child.get_role_name(): child for child in children(view)}
expect(set(parts) == {"table", "list", "label"}, "Design View parts: " + str(list(parts)))
table = parts["table"]
expect(Atspi.Table.get_n_rows(table) == 32 and Atspi.Table.get_n_columns(table) == 32,
       "the chart is not 32 x 32")
cell = Atspi.Table.get_accessible_at(table, 4, 9)
expect(cell.get_role_name() == "table cell", "a cell is a " + cell.get_role_name())
expect(cell.get_name().startswith("row 5, column 10: colour "), "cell named " + cell.get_name())
legend = parts["list"]
expect(legend.get_child_count() == 15, "the legend has %d entries" % legend.get_child_count())
expect(legend.get_child_at_index(2).get_name() == "colour 3", "legend entry 3 is wrong")
expect(parts["label"].get_name() == "Palette 5/16", "caption " + parts["label"].get_name())
print("PASS: the accessible tree and the press actions over AT-SPI")

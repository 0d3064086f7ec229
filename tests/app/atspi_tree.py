#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads the running program's windows over AT-SPI, as a screen reader does.

    atspi_tree.py dump [ROLE NAME]  print a window's tree (the main one by default)
    atspi_tree.py main            check the main window as it starts
    atspi_tree.py picked          ... after kalem.bmp was picked and the count raised to 3
    atspi_tree.py menu            wait for the focus to enter the popup menu, check it
    atspi_tree.py about           check the About dialog
    atspi_tree.py alert TEXT      check the error box that shows TEXT
    atspi_tree.py act ROLE NAME ACTION  do a control's action, as a reader's user does

Every check is retried until it holds or the time is up (WINDOW_TEST_TIMEOUT
seconds), since the program answers from its own event loop; on a timeout the
differences seen last are printed and the exit code is 1.
"""
import os
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

TIMEOUT = float(os.environ.get("WINDOW_TEST_TIMEOUT", "30"))
APP_NAME = "Olvirta"


def states_of(node):
    return {s.value_nick for s in node.getState().getStates()}


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP_NAME:
            return app
    return None


def window(role, name):
    app = application()
    if app is None:
        return None
    Atspi.Accessible.clear_cache(app)
    for top in app:
        if top is not None and top.getRoleName() == role and top.name == name:
            return top
    return None


def walk(node, depth=0):
    yield node, depth
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find(root, role, name):
    for node, _ in walk(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def value_of(node):
    """The value as a reader speaks it: a number for a spin box, the chosen
    entry for a combo box, nothing for the rest."""
    if "Value" in pyatspi.listInterfaces(node):
        return str(int(node.queryValue().currentValue))
    if node.getRoleName() == "combo box":
        box_list = node.getChildAtIndex(0)
        for i in range(box_list.childCount):
            item = box_list.getChildAtIndex(i)
            if "selected" in states_of(item):
                return item.name
    return None


def line(node, depth):
    text = f'{"  " * depth}{node.getRoleName()} "{node.name}"'
    text += f' [{" ".join(sorted(states_of(node)))}]'
    value = value_of(node)
    if value is not None:
        text += f' value="{value}"'
    if node.description:
        text += f' description="{node.description}"'
    return text


def related(node, relation):
    targets = []
    for rel in node.getRelationSet():
        if rel.getRelationType().value_nick == relation:
            targets += [rel.getTarget(i) for i in range(rel.getNTargets())]
    return targets


def actions_of(node):
    if "Action" not in pyatspi.listInterfaces(node):
        return []
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


class Check:
    """Collects what differs from what a listener should hear."""

    def __init__(self):
        self.problems = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.problems.append(f"{what}: {actual!r}, wanted {expected!r}")

    def node(self, root, role, name, description=None, has=(), lacks=()):
        node = find(root, role, name)
        if node is None:
            self.problems.append(f'no {role} "{name}"')
            return None
        if description is not None:
            self.equal(f'description of {role} "{name}"', node.description, description)
        states = states_of(node)
        for state in has:
            if state not in states:
                self.problems.append(f'{role} "{name}" is not {state}')
        for state in lacks:
            if state in states:
                self.problems.append(f'{role} "{name}" is {state}')
        return node


def main_window(check, picked):
    frame = window("frame", "Olvirta")
    if frame is None:
        check.problems.append("no frame named Olvirta")
        return
    cells = 3 if picked else 2
    picture = "kalem.bmp, 48 × 16 piksel" if picked else "Resim yok"
    glyph = f"{picture}, {cells} hücre"

    label = check.node(frame, "label", "Glyphs Sayısı :")
    files = check.node(frame, "list", "Dosyalar", has=["focusable"])
    folders = check.node(frame, "list", "Klasörler", has=["focusable"])
    drives = check.node(frame, "combo box", "Sürücü", has=["focusable", "expandable"])
    box = check.node(frame, "spin button", "Glyphs Sayısı :", has=["focusable", "editable"])
    group = check.node(frame, "panel", "Resmin butonlar üzerindeki hali ")
    normal = check.node(frame, "push button", "Normal", glyph, has=["enabled"],
                        lacks=["pressed", "checked", "focusable"])
    disabled = check.node(frame, "push button", "Devre dışı", glyph,
                          lacks=["enabled", "sensitive", "pressed", "checked"])
    held = check.node(frame, "push button", "Basılı", f"{glyph}, basılı",
                      has=["enabled", "pressed", "checked"])
    image = check.node(frame, "image", "Önizleme", picture)
    if None in (label, files, folders, drives, box, group, normal, disabled, held, image):
        return

    for button in (normal, disabled, held):
        check.equal(f'group of "{button.name}"', button.parent.name, group.name)
    check.equal("actions of Normal", actions_of(normal), ["Press"])
    check.equal("actions of Devre dışı", actions_of(disabled), [])
    check.equal("actions of Basılı", actions_of(held), ["Press", "Toggle"])

    value = box.queryValue()
    check.equal("number box value", value.currentValue, float(cells))
    check.equal("number box minimum", value.minimumValue, 1.0)
    check.equal("number box maximum", value.maximumValue, 4.0)
    check.equal("number box step", value.minimumIncrement, 1.0)
    check.equal("number box text", box.queryText().getText(0, -1), str(cells))
    check.equal("number box labelled by", [n.name for n in related(box, "labelled-by")],
                [label.name])
    check.equal("label labels", [n.getRoleName() for n in related(label, "label-for")],
                ["spin button"])

    file_rows = [files.getChildAtIndex(i) for i in range(files.childCount)]
    check.equal("file rows", [(r.getRoleName(), r.name) for r in file_rows],
                [("list item", "bozuk.bmp"), ("list item", "kalem.bmp")])
    if picked and len(file_rows) == 2:
        check.equal("kalem.bmp selected", "selected" in states_of(file_rows[1]), True)
    current = [folders.getChildAtIndex(i) for i in range(folders.childCount)]
    current = [r.name for r in current if r.description == "geçerli klasör"]
    check.equal("current folder row", current, [os.path.basename(os.getcwd())])

    entries = drives.getChildAtIndex(0)
    check.equal("drive box child", entries.getRoleName() if entries else None, "list")
    if entries is not None and entries.childCount > 0:
        check.equal("drive entries are list items",
                    {entries.getChildAtIndex(i).getRoleName() for i in range(entries.childCount)},
                    {"list item"})
        check.equal("drive box value is an entry", value_of(drives) is not None, True)


def about_dialog(check):
    dialog = window("dialog", "Olvirta Hakkında...")
    if dialog is None:
        check.problems.append('no dialog named "Olvirta Hakkında..."')
        return
    children = [dialog.getChildAtIndex(i) for i in range(dialog.childCount)]
    # The shadow copies of the title and the notice are not in the tree.
    check.equal("dialog children", [(c.getRoleName(), c.name) for c in children[:7]], [
        ("image", "Program simgesi"), ("paragraph", "Olvirta"),
        ("paragraph", "© 2024 Olvirta Ekibi"), ("paragraph", "olvirta@example.org"),
        ("paragraph", "http://www.example.org/olvirta"), ("separator", ""),
        ("label", "Sürücünüzdeki Boş Yer :")])
    if len(children) != 11:
        check.problems.append(f"{len(children)} children in the dialog, wanted 11")
        return
    free, memory = children[7], children[9]
    check.equal("free space figure", free.name.endswith(" MB"), True)
    check.equal("memory figure", memory.name.endswith(" KB"), True)
    check.equal("free space labelled by", [n.name for n in related(free, "labelled-by")],
                ["Sürücünüzdeki Boş Yer :"])
    check.equal("memory labelled by", [n.name for n in related(memory, "labelled-by")],
                ["Kullanılabilir Bellek :"])
    check.node(dialog, "push button", "Tamam", has=["focusable", "focused", "is-default"])
    # Its text, in reading order, is its description, which a reader says as it opens.
    check.equal("dialog description starts", dialog.description.split(", Sürücünüzdeki")[0],
                "Olvirta, © 2024 Olvirta Ekibi, olvirta@example.org, "
                "http://www.example.org/olvirta")
    check.equal("dialog description ends with the figures",
                dialog.description.endswith(f"{free.name}, Kullanılabilir Bellek : {memory.name}"),
                True)


def alert(check, text):
    box = window("alert", "Olvirta")
    if box is None:
        check.problems.append('no alert named "Olvirta"')
        return
    # The message is said once, from the box's one label, not again as a description.
    check.equal("alert description", box.description, "")
    check.node(box, "label", text)


def popup_menu(check, menu):
    check.equal("menu role", menu.getRoleName(), "popup menu")
    check.equal("menu name", menu.name, APP_NAME)
    check.equal("menu description", menu.description, "Çıkış, Program Hakkında...")
    # Open, it has a place among the application's children.
    check.equal("menu has a place", menu.getIndexInParent() >= 0, True)
    items = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
    check.equal("menu items", [(i.getRoleName(), i.name) for i in items],
                [("menu item", "Çıkış"), ("separator", ""), ("menu item", "Program Hakkında...")])


def watch_menu():
    """A reader meets the popup menu when the focus enters it or one of its
    items. Prints "listening" once it listens."""
    outcome = {"code": 1, "problems": ["the focus never entered a menu item"]}

    def on_focus(event):
        if event.type.startswith("object:state-changed") and event.detail1 != 1:
            return
        item = event.source
        if item is None or item.getRoleName() != "menu item":
            return
        check = Check()
        popup_menu(check, item.parent)
        outcome["problems"] = check.problems
        if not check.problems:
            outcome["code"] = 0
            pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused", "focus:")
    GLib.timeout_add(int(TIMEOUT * 1000), lambda: pyatspi.Registry.stop() or False)

    def ready():
        # A call to the program that returns after the program has learnt
        # of the new listener, which the registry told it first.
        window("frame", "Olvirta")
        print("listening", flush=True)
        return False

    GLib.idle_add(ready)
    pyatspi.Registry.start()
    if outcome["code"] != 0:
        print("FAIL:", *outcome["problems"], sep="\n  ", file=sys.stderr)
    return outcome["code"]


def dump(check, lines, role, name):
    top = window(role, name)
    if top is None:
        check.problems.append(f'no {role} named "{name}"')
        return
    lines[:] = [line(node, depth) for node, depth in walk(top)]


def until(attempt):
    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            check = Check()
            attempt(check)
            problems = check.problems
        except Exception as error:  # a node may vanish while it is read
            problems = [f"{type(error).__name__}: {error}"]
        if not problems:
            return 0
        if time.monotonic() >= deadline:
            print("FAIL:", *problems, sep="\n  ", file=sys.stderr)
            return 1
        time.sleep(0.1)


def act(check, role, name, action_name):
    frame = window("frame", APP_NAME)
    node = find(frame, role, name) if frame is not None else None
    if node is None:
        check.problems.append(f'no {role} "{name}"')
        return
    actions = actions_of(node)
    if action_name not in actions:
        check.problems.append(f'{role} "{name}" has no action {action_name}: {actions}')
        return
    node.queryAction().doAction(actions.index(action_name))


def run(command, args):
    if command == "dump":
        lines = []
        role, name = args if args else ("frame", APP_NAME)
        code = until(lambda check: dump(check, lines, role, name))
        print("\n".join(lines))
        return code
    if command == "main":
        return until(lambda check: main_window(check, picked=False))
    if command == "picked":
        return until(lambda check: main_window(check, picked=True))
    if command == "menu":
        return watch_menu()
    if command == "about":
        return until(about_dialog)
    if command == "alert":
        return until(lambda check: alert(check, args[0]))
    if command == "act":
        return until(lambda check: act(check, *args))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(run(sys.argv[1], sys.argv[2:]) if len(sys.argv) > 1 else run("", []))

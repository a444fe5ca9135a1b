#!/usr/bin/python3
"""The reader over the desktop's accessibility bus (AT-SPI), as a screen reader sees it.

Run inside a D-Bus session of its own (dbus-run-session) on an X display. Starts a news server
and the program from a folder of their own, reads the program's accessibility tree, presses
category selectors and the close button through their actions, reads a headline page's links,
follows one with its focus action and the Enter key, reads the article, and checks what the news
server received and what the program left in config.ini.
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Atspi, GLib

CAPTIONS = ["时事", "体育", "娱乐", "游戏", "科技", "教育", "经济", "地产", "旅游", "汽车", "女性", "关于"]
failures = []


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_until(condition, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(interval)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def role(acc):
    return acc.getRoleName()


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def walk_page(acc):
    """Every object inside a document, as a screen reader reads the page."""
    for child in children(acc):
        yield child
        yield from walk_page(child)


def page_of(pane):
    """The page document inside a pane (a document frame of the reader's)."""
    return next((a for a in walk_page(pane) if role(a) == "document web"), None)


def read_out(acc):
    """What a screen reader says for an object of a page: its name, or the text inside it (the
    engine hands text over as named static text below the paragraph or heading)."""
    return acc.name or "".join(read_out(child) for child in children(acc))


def walk(acc, depth=0):
    """Every object below acc as a screen reader walks it; a document's inside is the page's."""
    for child in children(acc):
        yield child, depth
        if role(child) != "document frame":
            yield from walk(child, depth + 1)


def find(root, role_name, name):
    found = [a for a, _ in walk(root) if role(a) == role_name and a.name == name]
    return found[0] if len(found) == 1 else None


def action_names(acc):
    action = acc.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(acc, name):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == name.lower():
            return action.doAction(i)
    return False


class EventLog:
    """The events of one kind that the desktop's accessibility bus passes on, as a screen reader
    hears of them."""

    def __init__(self, kind):
        self.events = []
        self._listener = Atspi.EventListener.new(lambda event: self.events.append(event))
        self._listener.register(kind)

    def wait_for(self, condition, timeout):
        context = GLib.MainContext.default()
        deadline = time.monotonic() + timeout
        while not any(condition(e) for e in self.events) and time.monotonic() < deadline:
            if not context.iteration(False):
                time.sleep(0.01)
        return any(condition(e) for e in self.events)


def the_program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--newsd", required=True)
    parser.add_argument("--site", required=True)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="lumora-atspi-")
    program = os.path.join(folder, "lumora")
    shutil.copy(args.program, program)
    port = free_port()
    news_log = open(os.path.join(folder, "newsd.log"), "w+")
    newsd = subprocess.Popen([args.newsd, "--root", args.site, "--port", str(port)], stdout=news_log,
                             stderr=subprocess.STDOUT)
    base = "http://127.0.0.1:%d/" % port
    with open(os.path.join(folder, "config.ini"), "wb") as config:
        config.write(("[option]\r\nnewsurl=%s\r\n" % base).encode())

    def requests():
        news_log.flush()
        with open(news_log.name) as log:
            return [line.split()[2] for line in log if line.startswith("%d GET " % port)]

    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    reader = subprocess.Popen([program], cwd=folder, env=environment, stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(folder, "lumora.log"), "w"))
    try:
        run(reader, requests, folder, base)
    finally:
        if reader.poll() is None:
            reader.terminate()
            reader.wait(15)
        newsd.terminate()
        newsd.wait(15)
        if not failures:
            shutil.rmtree(folder, ignore_errors=True)
        else:
            print("files kept in", folder)
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


def run(reader, requests, folder, base):
    app = wait_until(lambda: reader.poll() is not None or the_program(reader.pid), 30)
    if reader.poll() is not None:
        with open(os.path.join(folder, "lumora.log"), errors="replace") as log:
            check(False, "the program ended at start with status %s: %s" % (reader.returncode, log.read()[-600:]))
        return
    if not check(app is not None, "the program is on the accessibility bus"):
        return
    window = wait_until(lambda: next((w for w in children(app) if role(w) == "frame" and w.name == "Lumora V1.21"), None), 30)
    if not check(window is not None, "its window is a frame named Lumora V1.21"):
        return
    top_level = ["%s %r" % (role(w), w.name) for w in children(app)]
    check(len(top_level) == 1, "nothing else at the top level: " + ", ".join(top_level))

    # The tree as a screen reader reads it out.
    for acc, depth in walk(window):
        print("    " + "  " * depth + "%s %r" % (role(acc), acc.name))

    unnamed = ["%s under %r" % (role(a), a.get_parent().name) for a, _ in walk(window) if showing(a) and not a.name]
    check(not unnamed, "every control shown has a name " + ", ".join(unnamed))
    roleless = [a.name for a, _ in walk(window) if showing(a) and role(a) in ("unknown", "filler", "invalid")]
    check(not roleless, "every control shown has a role " + ", ".join(roleless))

    for name in ["最小化", "最大化", "关闭", "控制菜单"]:
        button = find(window, "push button", name)
        check(button is not None and "Press" in action_names(button), "title bar button %s can be pressed" % name)
    for caption in ["资讯标题", "资讯内容"]:
        check(find(window, "panel", caption) is not None, "group box %s" % caption)
    for name in ["资讯标题窗格", "资讯内容窗格"]:
        check(find(window, "document frame", name) is not None, "pane %s is a document" % name)
    save = find(window, "push button", "保存新闻")
    check(save is not None and "Press" in action_names(save), "the save icon is a button that can be pressed")

    group = find(window, "panel", "资讯标题")
    radios = [a for a in children(group) if role(a) == "radio button"] if group else []
    check([r.name for r in radios] == CAPTIONS, "twelve radio buttons named by their captions, in order")
    if len(radios) != 12:
        return
    check(not any(r.getState().contains(pyatspi.STATE_CHECKED) for r in radios), "none is checked at start")
    check(requests() == [], "nothing was asked of the news server before a choice")

    # Pressing a selector through its action runs its handler as a click does.
    checked_events = EventLog("object:state-changed:checked")
    sports = radios[1]
    check(do_action(sports, "Press"), "pressed 体育")
    check(checked_events.wait_for(lambda e: e.source.name == "体育" and e.detail1 == 1, 5),
          "a screen reader is told that 体育 is now checked")
    check(wait_until(lambda: "/sports.htm" in requests(), 15), "the news server was asked for /sports.htm")
    check(sports.getState().contains(pyatspi.STATE_CHECKED), "体育 reads as checked")
    others = [r.name for r in radios if r is not sports and r.getState().contains(pyatspi.STATE_CHECKED)]
    check(not others, "no other selector reads as checked " + ", ".join(others))

    # The headline page as a screen reader reads it: named links inside the headline pane.
    headlines = find(window, "document frame", "资讯标题窗格")
    page = wait_until(lambda: next((p for p in [page_of(headlines)] if p is not None and p.name == "体育"), None), 15)
    check(page is not None, "the headline page is a document named by its category, 体育")
    links = wait_until(lambda: [a for a in walk_page(headlines) if role(a) == "link" and a.name], 15) or []
    check(len(links) >= 10, "the headline page offers its headlines as named links (%d)" % len(links))
    if not links:
        return
    headline = links[2]
    check("SetFocus" in action_names(headline), "a headline link has a focus action")

    # Moving to a headline with its focus action and pressing Enter opens the article below.
    before = requests()
    check(do_action(headline, "SetFocus"), "moved to the headline %s" % headline.name)
    check(wait_until(lambda: headline.getState().contains(pyatspi.STATE_FOCUSED), 5), "the headline reads as focused")
    subprocess.run(["xdotool", "key", "Return"], check=True)
    asked = wait_until(lambda: [r for r in requests()[len(before):] if r.startswith("/articles/")], 15)
    check(asked, "Enter opened the headline's article: %s" % asked)
    articles = find(window, "document frame", "资讯内容窗格")
    article = wait_until(lambda: next((p for p in [page_of(articles)] if p is not None and headline.name in p.name), None), 15)
    check(article is not None, "the article pane's document is named by the article's title")
    if article is not None:
        headings = [read_out(a) for a in walk_page(article) if role(a) == "heading"]
        check(headline.name in headings, "the article's heading reads %r (%s)" % (headline.name, headings))
        paragraphs = [read_out(a) for a in walk_page(article) if role(a) == "paragraph"]
        check(len(paragraphs) >= 3 and all(len(p) > 10 for p in paragraphs),
              "the article's paragraphs read as text: %s" % " / ".join(p[:12] for p in paragraphs))

    # The About entry shows a local page: selected, nothing asked of the server.
    about = radios[11]
    asked = len(requests())
    check(do_action(about, "Press"), "pressed 关于")
    check(checked_events.wait_for(lambda e: e.source.name == "关于" and e.detail1 == 1, 5),
          "a screen reader is told that 关于 is now checked")
    check(checked_events.wait_for(lambda e: e.source.name == "体育" and e.detail1 == 0, 5),
          "and that 体育 is no longer checked")
    time.sleep(0.3)  # quiet period: a request would reach the loopback server within tens of milliseconds
    check(len(requests()) == asked, "关于 asks nothing of the news server")

    # The close button's action closes the window as its click does: the settings are written.
    close = find(window, "push button", "关闭")
    check(do_action(close, "Press"), "pressed 关闭")
    try:
        status = reader.wait(15)
    except subprocess.TimeoutExpired:
        status = None
    check(status == 0, "the program ended normally (status %s)" % status)
    with open(os.path.join(folder, "config.ini"), "rb") as config:
        text = config.read().decode()
    check(text.startswith("[option]\r\nnewsurl=%s\r\nwidth=" % base), "config.ini was written at close")


if __name__ == "__main__":
    sys.exit(main())

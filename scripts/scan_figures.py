#!/usr/bin/python3
"""Scans and clicks on the real program under Xvfb without a window manager,
and counts what each run rang up.

    scripts/scan_figures.py [--build DIR] [--sets offer,modal,click]
                            [--sizes 1024x768,1280x768] [--repeat N] [--shots DIR]

The program is `quorbelpos` from the build folder on a data folder of its
own, signed in by the `till` tool (the login form's state, then every tab of
the load-data screen, the first location chosen) against `fake-backoffice`
on 127.0.0.1 (a port of its own), whose register is opened first. One Xvfb
per window size, with no window manager: the program's window fills the
screen. Keys and clicks go in through XTest, each with its delay kept by the
X server, so the server stamps them when they are made as a scanner (15 ms
a key, Shift before a capital) or a person would; a till stopped across a
gap gets SIGSTOP and SIGCONT. Each run ends with a checkout ("Pay Now" or
the payment dialog's "confirm"), and the sale the back office receives
(its lines in order, its discount) is what the run rang up.

Sets:
  offer  an unknown code opens the "Add Product" offer; then a pair or a
         triple of codes, with or without Return, 80-300 ms apart, the till
         on time or stopped 100 ms, 300 ms or 1 s across the gap.
  modal  a click beside the open offer, or beside the payment dialog, then
         five scans with Return.
  click  a code without Return in a field, then a click 10-300 ms after its
         last key on a target: the charge, the field holding the code, the
         search box, a product card, "Pay Now".

Each run is counted exact (the sale holds each code once, in order, the
field keeps what the cashier typed, no offer left open), lost (a code
missing), typed-in (a code's keys in a field: a new offer, a discount
changed) or wrong (anything else, named). Needs python3-xlib (Debian).
"""
import argparse
import json
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

from Xlib import X, XK, display
from Xlib.ext import xtest

# The demo back office's products: code -> variation rung up.
RINGS = {"KT001": 11, "CS001": 21, "FJ001-1": 31, "FJ001-2": 32, "6281000000011": 51}
UNKNOWN = "4800001234503"
SCANNER_GAP_MS = 15
KEY_DOWN_MS = 2
QUIET_S = 1.6  # past the offer's second and a burst's end


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build folder whose tools (till, fake-backoffice) run")
    parser.add_argument("--program", help="the program to drive (default: the build folder's quorbelpos)")
    parser.add_argument("--sets", default="offer,modal,click")
    parser.add_argument("--sizes", default="1024x768,1280x768")
    parser.add_argument("--repeat", type=int, default=1, help="runs of each case")
    parser.add_argument("--only", help="the cases whose names match this regular expression")
    parser.add_argument("--shots", help="a folder for screenshots of each run's end")
    parser.add_argument("--trace", action="store_true", help="keep the program's console and Qt's qpa log")
    return parser.parse_args()


ARGS = parse_args()
BUILD = ARGS.build
WORK = tempfile.mkdtemp(prefix="scan-figures-")


def log(*parts):
    print(*parts, flush=True)


# The back office and the data folder -----------------------------------------

class Office:
    def __init__(self):
        self.proc = subprocess.Popen([os.path.join(BUILD, "tests", "fake-backoffice"), "--port", "0"],
                                     stdout=subprocess.PIPE, text=True)
        self.url = re.search(r"(http://\S+)", self.proc.stdout.readline()).group(1)
        self.sales = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            sale = re.match(r"POST \S*/connector/api/sell\S* key=\S+ invoice=\S+ lines=(\S+) discount=(\S+)",
                            line)
            if sale:
                lines = [] if sale.group(1) == "-" else [
                    (int(float(v)), float(q)) for v, q in (p.split("x") for p in sale.group(1).split(","))]
                with self.lock:
                    self.sales.append((lines, sale.group(2)))

    def sales_count(self):
        with self.lock:
            return len(self.sales)

    def sale(self, index):
        with self.lock:
            return self.sales[index] if index < len(self.sales) else None

    def open_register(self):
        request = urllib.request.Request(
            self.url + "/connector/api/cash-register", method="POST",
            data=json.dumps({"location_id": 1, "initial_amount": 100, "status": "open"}).encode(),
            headers={"Authorization": "Bearer demo-access-token", "Content-Type": "application/json",
                     "Accept": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as answer:
            answer.read()

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def prepare_home(office, home):
    till = subprocess.Popen([os.path.join(BUILD, "tests", "till"), "--home", home, "--back-office", office.url],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    # Its input stays open until the last command is done: at its end the till quits.
    till.stdin.write("sign-in\nload-all\n")
    till.stdin.flush()
    said = []
    for line in till.stdout:
        said.append(line.rstrip("\n"))
        if line.startswith("done load-all"):
            break
    till.stdin.write("quit\n")
    till.stdin.close()
    till.wait(timeout=30)
    errors = [line for line in said if line.startswith("said error")]
    if errors or not said or said[-1] != "done load-all":
        sys.exit("till could not prepare the data folder:\n" + "\n".join(said))


# X: the server, keys and clicks ----------------------------------------------

class Screen:
    def __init__(self, width, height):
        self.width, self.height = width, height
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                                        "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                                       pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                sys.exit("Xvfb did not start")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()
        self.d = display.Display(self.name)
        self.root = self.d.screen().root
        self.shift = self.d.keysym_to_keycode(XK.string_to_keysym("Shift_L"))

    def keycode(self, char):
        names = {"-": "minus", ".": "period", " ": "space", "\r": "Return"}
        sym = XK.string_to_keysym(names.get(char, char.lower()))
        return self.d.keysym_to_keycode(sym)

    def play(self, events):
        """Events (ms from now, kind, detail[, x, y]) made by the server at those
        times: each waits its delay there, so their stamps keep the gaps."""
        at = 0
        for event in sorted(events, key=lambda e: e[0]):
            delay = max(0, int(round(event[0] - at)))
            at = event[0]
            kind, detail = event[1], event[2]
            if kind == X.MotionNotify:
                xtest.fake_input(self.d, kind, 0, time=delay or X.CurrentTime, root=self.root,
                                 x=event[3], y=event[4])
            else:
                xtest.fake_input(self.d, kind, detail, time=delay or X.CurrentTime)
        self.d.flush()

    def windows(self):
        """The mapped top-level windows: (title, x, y, width, height, id)."""
        found = []
        for window in self.root.query_tree().children:
            try:
                attributes = window.get_attributes()
                if attributes.map_state != X.IsViewable:
                    continue
                geometry = window.get_geometry()
                name = window.get_full_text_property(self.d.intern_atom("_NET_WM_NAME")) or \
                    window.get_wm_name() or ""
                found.append((name, geometry.x, geometry.y, geometry.width, geometry.height, window.id))
            except Exception:  # a window gone meanwhile
                continue
        return found

    def window(self, title):
        for w in self.windows():
            if w[0] == title:
                return w
        return None

    def focus(self):
        return self.d.get_input_focus().focus

    def shot(self, path):
        image = self.root.get_image(0, 0, self.width, self.height, X.ZPixmap, 0xffffffff)
        data = image.data
        rows = []
        for y in range(self.height):
            row = data[y * self.width * 4:(y + 1) * self.width * 4]
            rgb = bytearray(self.width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows.append(b"\0" + bytes(rgb))
        raw = zlib.compress(b"".join(rows), 6)

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height,
                                                                        8, 2, 0, 0, 0)) +
                      chunk(b"IDAT", raw) + chunk(b"IEND", b""))

    def stop(self):
        self.d.close()
        self.server.terminate()
        self.server.wait(timeout=10)


def scanner(screen, at, code, enter, gap=SCANNER_GAP_MS):
    """A scanner's keys from `at`: Shift pressed before a capital (a press of
    its own), each key let go 2 ms after its press. Gives the events and the
    time of the last press."""
    events = []
    for char in code:
        if char.isupper():
            events.append((at, X.KeyPress, screen.shift))
            at += gap
        key = screen.keycode(char)
        events += [(at, X.KeyPress, key), (at + KEY_DOWN_MS, X.KeyRelease, key)]
        if char.isupper():
            events.append((at + KEY_DOWN_MS, X.KeyRelease, screen.shift))
        at += gap
    last = at - gap
    if enter:
        last += gap
        key = screen.keycode("\r")
        events += [(last, X.KeyPress, key), (last + KEY_DOWN_MS, X.KeyRelease, key)]
    return events, last


def click_at(x, y, at=0):
    return [(at, X.MotionNotify, 0, x, y), (at, X.ButtonPress, 1), (at + 60, X.ButtonRelease, 1)]


# The program -----------------------------------------------------------------

class Till:
    def __init__(self, screen, home):
        self.screen = screen
        env = dict(os.environ, QUORBELPOS_HOME=home, DISPLAY=screen.name, QT_QPA_PLATFORM="xcb")
        if ARGS.trace:
            env["QT_LOGGING_RULES"] = "qt.qpa.*=true"
        self.console = open(os.path.join(WORK, "till-%dx%d.log" % (screen.width, screen.height)), "w")
        program = ARGS.program or os.path.join(BUILD, "quorbelpos")
        self.proc = subprocess.Popen([program], env=env, stdout=self.console, stderr=subprocess.STDOUT)

    def wait_sales_screen(self):
        deadline = time.time() + 60
        while time.time() < deadline:
            with open(self.console.name) as text:
                if "_loadLocationAndCheckRegister" in text.read():
                    time.sleep(5)  # the products, the register's answer, the first frames
                    return
            time.sleep(0.2)
        sys.exit("the sales screen did not open; see " + self.console.name)

    def stop_for(self, seconds):
        os.kill(self.proc.pid, signal.SIGSTOP)
        time.sleep(seconds)
        os.kill(self.proc.pid, signal.SIGCONT)

    def quit(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.console.close()


# Where things are on the sales screen at each window size (the window fills
# the screen); dialogs are found by their windows.
LAYOUT = {
    (1024, 768): {"search": (255, 112), "discount": (790, 600), "charge": (815, 635), "card": (431, 330),
                  "pay": (767, 729), "clear": (611, 729), "beside": (100, 740)},
    (1280, 768): {"search": (320, 112), "discount": (985, 600), "charge": (1007, 635), "card": (543, 340),
                  "pay": (959, 729), "clear": (803, 729), "beside": (100, 740)},
}
CARD = 11  # the card's product (Karak Tea)
OFFER = "Add Product"
PAYMENT = "Confirm Invoice"


class Session:
    """One till on one screen; each run begins on a fresh sale."""

    def __init__(self, office, width, height):
        self.office = office
        self.screen = Screen(width, height)
        self.home = os.path.join(WORK, "home-%dx%d" % (width, height))
        shutil.copytree(os.path.join(WORK, "home"), self.home)
        self.till = Till(self.screen, self.home)
        self.till.wait_sales_screen()
        self.at = LAYOUT[(width, height)]
        self.shots = 0
        # A first sale, not counted: the first look-ups read the store cold.
        self.scan("KT001")
        time.sleep(1.5)
        self.checkout()

    def play(self, events):
        self.screen.play(events)
        return time.time()

    def click(self, name):
        x, y = self.at[name] if isinstance(name, str) else name
        self.play(click_at(x, y))

    def scan(self, code, enter=True):
        self.play(scanner(self.screen, 0, code, enter)[0])

    def wait_window(self, title, seconds=3.0):
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = self.screen.window(title)
            if found:
                return found
            time.sleep(0.05)
        return None

    def close_offer(self):
        offer = self.screen.window(OFFER)
        if offer:
            self.play(click_at(offer[1] + offer[3] - 52, offer[2] + 23))
            time.sleep(0.6)

    def checkout(self):
        """Pays for what the sale holds: the sale the back office got, or
        None when nothing was sold."""
        before = self.office.sales_count()
        self.close_offer()
        time.sleep(0.3)
        payment = self.screen.window(PAYMENT)
        if not payment:
            self.click("pay")
            payment = self.wait_window(PAYMENT, 3)
        if payment:
            self.play(click_at(payment[1] + payment[3] - 199, payment[2] + payment[4] - 36))
        deadline = time.time() + 8
        while time.time() < deadline and self.office.sales_count() == before:
            time.sleep(0.05)
        sale = self.office.sale(before) if self.office.sales_count() > before else None
        time.sleep(1.5)  # the next sale's screen
        if self.screen.window(PAYMENT):  # an empty sale is refused: close it
            self.click("beside")
            time.sleep(0.5)
        if not sale:
            # A refused payment leaves the sale: "Clear" empties it for the
            # next run, and a tap on the grid gives the keyboard back to the
            # search box ("Pay Now" and "Clear" keep it).
            if self.screen.window(PAYMENT):
                self.click("beside")
                time.sleep(0.5)
            self.click("clear")
            time.sleep(0.8)
            self.click("beside")
            time.sleep(0.5)
        return sale

    def shot(self, label):
        if ARGS.shots:
            self.shots += 1
            os.makedirs(ARGS.shots, exist_ok=True)
            self.screen.shot(os.path.join(ARGS.shots, "%dx%d-%03d-%s.png" % (
                self.screen.width, self.screen.height, self.shots, re.sub(r"\W+", "_", label))))

    def close(self):
        self.till.quit()
        self.screen.stop()


def amount(text):
    """The back office's discount as it printed it (a number, a text or null)."""
    try:
        value = json.loads(text)
        return float(value) if value not in (None, "") else 0.0
    except (ValueError, TypeError):
        return float("nan")


def judge(sale, expected, offer_open, discount="0"):
    """exact / lost / typed-in / wrong, and what the sale held. A variation
    rung up again adds to its line: lines are compared in the order each
    was first rung up."""
    lines = [(v, int(q)) for v, q in sale[0]] if sale else []
    wanted = []
    for v in expected:
        if wanted and v in [w for w, _ in wanted]:
            wanted = [(w, n + (w == v)) for w, n in wanted]
        else:
            wanted.append((v, 1))
    told = "sold %s" % (",".join("%dx%d" % line if line[1] > 1 else str(line[0]) for line in lines) or "nothing")
    if sale and amount(sale[1]) != float(discount):
        return "typed-in", told + " discount " + sale[1]
    if offer_open:
        # Nothing sold: the codes never reached the open offer; else a
        # code's keys opened a new one.
        return ("typed-in" if lines else "lost"), told + ", an offer open"
    if lines == wanted:
        return "exact", told
    held = {v: n for v, n in lines}
    if all(held.get(v, 0) <= n for v, n in wanted) and sum(held.values()) < len(expected) and \
            all(v in dict(wanted) for v in held):
        return "lost", told
    return "wrong", told


def open_offer(session):
    session.scan(UNKNOWN)
    return session.wait_window(OFFER, 6) is not None


def sleep_until(moment):
    time.sleep(max(0.0, moment - time.time()))


def person(screen, at, text, gap=150):
    events = []
    for char in text:
        key = screen.keycode(char)
        events += [(at, X.KeyPress, key), (at + 40, X.KeyRelease, key)]
        at += gap
    return events, at - gap


# The sets ---------------------------------------------------------------------

FIVE = ["KT001", "CS001", "FJ001-1", "FJ001-2", "6281000000011"]


def offer_cases():
    aparts = [80, 120, 170, 230, 300]
    cases = []
    for codes in (["FJ001-2", "KT001"], ["6281000000011", "CS001"], ["KT001", "FJ001-1", "6281000000011"]):
        for enter in (False, True):
            for stop in (0, 0.1, 0.3, 1.0):
                apart = aparts[len(cases) % len(aparts)]
                name = "%s %s, %d ms apart, %s" % (
                    " ".join(codes), "with Return" if enter else "no Return", apart,
                    "stopped %d ms across the gap" % (stop * 1000) if stop else "on time")
                cases.append((name, lambda s, c=codes, e=enter, a=apart, t=stop: run_offer(s, c, e, a, t)))
    return cases


def run_offer(session, codes, enter, apart, stop):
    if not open_offer(session):
        return "wrong", "no offer opened"
    time.sleep(0.3)
    events, ends, at = [], [], 0
    for code in codes:
        made, last = scanner(session.screen, at, code, enter)
        events += made
        ends.append(last)
        at = last + apart
    started = session.play(events)
    if stop:
        sleep_until(started + (ends[0] + 5) / 1000)
        session.till.stop_for(stop)
    sleep_until(started + (at - apart) / 1000 + QUIET_S)
    offer_open = session.screen.window(OFFER) is not None
    session.shot("offer")
    return judge(session.checkout(), [RINGS[c] for c in codes], offer_open)


def modal_cases():
    return [("a click beside the offer, then 5 scans", run_beside_offer),
            ("a click beside the payment dialog, then 5 scans", run_beside_payment)]


def five_scans(session):
    for code in FIVE:
        session.scan(code)
        time.sleep(0.5)
    time.sleep(QUIET_S)


def run_beside_offer(session):
    if not open_offer(session):
        return "wrong", "no offer opened"
    time.sleep(0.3)
    session.click("beside")
    time.sleep(0.4)
    if not session.screen.window(OFFER):
        return "wrong", "the click closed the offer"
    five_scans(session)
    offer_open = session.screen.window(OFFER) is not None
    session.shot("beside offer")
    return judge(session.checkout(), [RINGS[c] for c in FIVE], offer_open)


def run_beside_payment(session):
    session.scan("KT001")
    time.sleep(0.6)
    session.click("pay")
    if not session.wait_window(PAYMENT, 3):
        return "wrong", "no payment dialog"
    time.sleep(0.3)
    session.click("beside")
    time.sleep(0.4)
    five_scans(session)
    session.shot("beside payment")
    return judge(session.checkout(), [RINGS["KT001"]] + [RINGS[c] for c in FIVE], False)


CLICK_DELAYS = [10, 40, 90, 300]
FIELD_NAMES = {"discount": "discount", "charge": "charge", "search": "search box", "payment": "payment dialog"}
TARGET_NAMES = {"charge": "the charge", "field": "the field holding the code", "search": "the search box",
                "card": "a product card", "pay": "\"Pay Now\""}


def click_cases():
    cases = []
    for field in ("discount", "charge", "search", "payment"):
        for target in ("charge", "field", "search", "card", "pay"):
            if target == field:
                continue
            for delay in CLICK_DELAYS:
                name = "in the %s, a click on %s %d ms after the code" % (
                    FIELD_NAMES[field], TARGET_NAMES[target], delay)
                cases.append((name, lambda s, f=field, t=target, d=delay: run_click(s, f, t, d)))
    return cases


def run_click(session, field, target, delay):
    code = "FJ001-2"
    session.scan("KT001")  # a sale to pay for
    time.sleep(0.6)
    discount = "0"
    if field == "payment":
        session.click("pay")
        payment = session.wait_window(PAYMENT, 3)
        if not payment:
            return "wrong", "no payment dialog"
        time.sleep(0.4)
        spot = {"field": (payment[1] + payment[3] - 294, payment[2] + 136)}
    else:
        if field != "search":
            session.click(field)
            time.sleep(0.3)
            ctrl = session.screen.d.keysym_to_keycode(XK.string_to_keysym("Control_L"))
            a = session.screen.keycode("a")
            session.play([(0, X.KeyPress, ctrl), (20, X.KeyPress, a), (40, X.KeyRelease, a),
                          (60, X.KeyRelease, ctrl)])
            time.sleep(0.2)
            # Below the sale's total: a larger discount refuses the checkout.
            session.play(person(session.screen, 0, "2")[0])
            time.sleep(0.6)
            discount = "2" if field == "discount" else "0"
        spot = {"field": session.at[field]}
    x, y = spot.get(target) or session.at[target]
    made, last = scanner(session.screen, 0, code, False)
    session.play(made + click_at(x, y, last + delay))
    time.sleep((last + delay) / 1000 + QUIET_S)
    session.shot(field + "-" + target)
    expected = [RINGS["KT001"]]
    if field != "payment":
        expected.append(RINGS[code])
        if target == "card":
            expected.append(CARD)
    sale = session.checkout()
    if field in ("charge", "payment") and not sale:
        # A code typed into the charge or the amount refuses the payment.
        return "typed-in", "nothing sold, the payment refused"
    return judge(sale, expected, session.screen.window(OFFER) is not None, discount)


SETS = {"offer": offer_cases, "modal": modal_cases, "click": click_cases}


def main():
    office = Office()
    try:
        office.open_register()
        prepare_home(office, os.path.join(WORK, "home"))
        tally = {}
        for size in ARGS.sizes.split(","):
            width, height = map(int, size.split("x"))
            session = Session(office, width, height)
            try:
                for set_name in ARGS.sets.split(","):
                    for name, run in SETS[set_name]():
                        if ARGS.only and not re.search(ARGS.only, name):
                            continue
                        for _ in range(ARGS.repeat):
                            verdict, told = run(session)
                            log("%s %s: %s: %s (%s)" % (size, set_name, name, verdict, told))
                            counts = tally.setdefault((set_name, size), {})
                            counts[verdict] = counts.get(verdict, 0) + 1
            finally:
                session.close()
        log("\n%-7s %-10s %6s %5s %9s %6s" % ("set", "size", "exact", "lost", "typed-in", "wrong"))
        for (set_name, size), counts in sorted(tally.items()):
            log("%-7s %-10s %6d %5d %9d %6d" % (set_name, size, counts.get("exact", 0), counts.get("lost", 0),
                                                 counts.get("typed-in", 0), counts.get("wrong", 0)))
        log("(the program's console: %s)" % WORK)
    finally:
        office.stop()
        if not ARGS.trace:
            shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    main()

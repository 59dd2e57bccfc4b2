#!/usr/bin/env python3
"""Kills a till at random moments while it sells and syncs, and counts what
the kills left.

    scripts/kill_figures.py [kills] [tools folder] [sell|sync-all]

The till is the test tool `till` (the sale store and Sync All of the program,
without its windows) on a data folder of its own with the local store,
signed in to `fake-backoffice` on 127.0.0.1 (a port of its own). Each run
stores sales and presses Sync All in turns, and is killed (SIGKILL) 50 ms to
1.5 s after its start. After each kill, before the next start, the store is
read for synchronised sales that keep a "sent" row and for sales stored
without their lines. At the end a till runs Sync All to the end; then the
sales said stored but missing from the store (lost), the invoices that
reached the back office under two keys (doubled), and the sales left
"answer unknown" are counted.

With "sync-all" each round stores 90 sales first, then starts the till on
Sync All alone and kills it 0.3 to 3 s after its start, while the back
office answers at once. After each kill the sales the store holds as "sent,
answer unknown" whose invoice never reached the back office are counted
(the kill left them claimed though their request was never made), then
given back as the cashier's "send anyway" would send them, so each kill is
counted on its own.
"""
import collections
import os
import random
import re
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

kills = int(sys.argv[1]) if len(sys.argv) > 1 else 150
tools = sys.argv[2] if len(sys.argv) > 2 else "build/tests"
mode = sys.argv[3] if len(sys.argv) > 3 else "sell"
home = tempfile.mkdtemp(prefix="kill-figures-")
office = subprocess.Popen([os.path.join(tools, "fake-backoffice"), "--port", "0"], stdout=subprocess.PIPE,
                          text=True)
url = re.search(r"(http://\S+)", office.stdout.readline()).group(1)
posts = []


def read_office():
    for line in office.stdout:
        sale = re.match(r"(POST|PUT) \S*/connector/api/sell\S* key=(\S+) invoice=(\S+)", line)
        if sale:
            posts.append((sale.group(2), sale.group(3)))


threading.Thread(target=read_office, daemon=True).start()
said_stored = set()


def run_till(commands, kill_after=None):
    till = subprocess.Popen([os.path.join(tools, "till"), "--home", home, "--back-office", url],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    out = []

    def read():
        for line in till.stdout:
            out.append(line.rstrip("\n"))
            stored = re.match(r"stored \d+ (\S+)", line)
            if stored:
                said_stored.add(stored.group(1))

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    till.stdin.write("".join(c + "\n" for c in commands))
    till.stdin.flush()
    if kill_after is not None:
        time.sleep(kill_after)
        till.send_signal(signal.SIGKILL)
    else:
        deadline = time.time() + 300
        while "done " + commands[-1] not in out and time.time() < deadline:
            time.sleep(0.05)
        till.stdin.close()
    try:
        till.wait(timeout=300)
    except subprocess.TimeoutExpired:
        till.kill()  # stuck: counted by what it left, as a kill
        till.wait()
        print("stuck on %s after: %s" % (commands, out[-3:]), flush=True)
        out.append("stuck")
    reader.join(timeout=5)
    return out


def count(statement):
    store = sqlite3.connect(os.path.join(home, "quorbel_pos.db"))
    try:
        return store.execute(statement).fetchall()
    except sqlite3.OperationalError:
        return []  # killed before the store was made
    finally:
        store.close()


SENT_ROWS_OF_SYNCHRONISED = ("SELECT COUNT(*) FROM sale_posts p JOIN sells s ON s.id = p.sell_id "
                             "WHERE s.is_sync = 1 AND p.state = 1")
WITHOUT_LINES = ("SELECT COUNT(*) FROM sells s WHERE NOT EXISTS "
                 "(SELECT 1 FROM product_sell l WHERE l.sell_id = s.id)")
UNKNOWN_WAITING = ("SELECT s.id, s.invoice_no FROM sale_posts p JOIN sells s ON s.id = p.sell_id "
                   "WHERE s.is_sync = 0 AND p.state = 1")


def sync_all_kills():
    per_kill = []
    mid_sync = 0
    for k in range(kills):
        run_till(["store 90"])
        out = run_till(["sync-all"], kill_after=random.uniform(0.3, 3.0))
        time.sleep(0.2)  # the back office's last lines
        left = (count("SELECT COUNT(*) FROM sells WHERE is_sync = 0") or [(0,)])[0][0]
        reached = {invoice for _, invoice in posts}
        never = [(i, n) for i, n in count(UNKNOWN_WAITING) if n not in reached]
        per_kill.append(len(never))
        mid_sync += 1 if left else 0
        if never:
            # Where the killed till's console ended: before its request
            # ("Creating New Sell" not yet said) or after it.
            print("  kill %d left %d; its console ended: %s" % (k + 1, len(never), out[-1][:90] if out else "-"),
                  flush=True)
            store = sqlite3.connect(os.path.join(home, "quorbel_pos.db"))
            store.executemany("UPDATE sale_posts SET state = 0 WHERE sell_id = ?", [(i,) for i, _ in never])
            store.commit()
            store.close()
        if (k + 1) % 25 == 0:
            print("%d kills, %d never-sent \"answer unknown\" so far" % (k + 1, sum(per_kill)), flush=True)
    stored = (count("SELECT COUNT(*) FROM sells") or [(0,)])[0][0]
    keys = collections.defaultdict(set)
    for key, invoice in posts:
        keys[invoice].add(key)
    doubled = sorted(i for i, k in keys.items() if len(k) > 1)
    print("kills %d (%d with sales still unsynchronised), sales stored %d" % (kills, mid_sync, stored))
    print("never-sent \"answer unknown\": %d in all, kills leaving any: %d, most in one kill: %d" %
          (sum(per_kill), len([n for n in per_kill if n]), max(per_kill or [0])))
    print("per kill: %s" % dict(sorted(collections.Counter(per_kill).items())))
    print("doubled (an invoice under two keys on the back office): %d %s" % (len(doubled), doubled[:10]))
    office.kill()
    sys.exit(0)


if mode == "sync-all":
    sync_all_kills()

kills_leaving_sent_rows = 0
half_stored = 0
for k in range(kills):
    commands = []
    for _ in range(4):
        commands += ["store %d" % random.randint(1, 4), "sync-all"]
    run_till(commands, kill_after=random.uniform(0.05, 1.5))
    sent_rows = (count(SENT_ROWS_OF_SYNCHRONISED) or [(0,)])[0][0]
    kills_leaving_sent_rows += 1 if sent_rows else 0
    half_stored = max(half_stored, (count(WITHOUT_LINES) or [(0,)])[0][0])
    if (k + 1) % 25 == 0:
        print("%d kills, %d sales said stored" % (k + 1, len(said_stored)), flush=True)

final = run_till(["sync-all", "unknown"])
unknown = next((line.split()[1:] for line in final if line.startswith("unknown")), [])
stored = {row[0] for row in count("SELECT invoice_no FROM sells")}
keys = collections.defaultdict(set)
for key, invoice in posts:
    keys[invoice].add(key)
doubled = sorted(i for i, k in keys.items() if len(k) > 1)
lost = sorted(said_stored - stored)
never_reached = sorted(i for i in stored if i not in keys)
print("kills %d, sales stored %d" % (kills, len(stored)))
print("doubled (an invoice under two keys on the back office): %d %s" % (len(doubled), doubled[:10]))
print("lost (said stored, not in the store): %d %s" % (len(lost), lost[:10]))
print("half-stored (a sale without its lines), most seen: %d" % half_stored)
print("kills leaving a synchronised sale with a \"sent\" row: %d" % kills_leaving_sent_rows)
print("synchronised with a \"sent\" row after the next start: %d" % count(SENT_ROWS_OF_SYNCHRONISED)[0][0])
print("\"answer unknown\" after the last Sync All: %d, of which never on the back office: %d" %
      (len(unknown), len([i for i in unknown if i in never_reached])))
print("stored but never on the back office: %d" % len(never_reached))
office.kill()

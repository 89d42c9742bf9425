#!/usr/bin/env python3
"""A long room for the LAN server: soak.py PORT SECONDS PID.

56 steady clients stay connected and play rounds (chat, the host's picks,
the start handshake, statuses, game over); 8 churning clients join, chat,
close in the middle of a frame and come back. Afterwards every steady
client must have seen every steady chat line once, in one common order, and
every round's two [131] and its [132]; the server (process PID) may grow by
less than 1 MiB of resident memory after the first 10 s, and its descriptors
return to their count."""
import collections
import os
import random
import re
import sys
import threading
import time
from netpeer import *

STEADY, CHURN = 56, 8
LINE = re.compile(r"^s(\d+): c(\d+)-(\d+)$")


def rss_kb(pid):
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])


def fds(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


class Steady(threading.Thread):
    def __init__(self, i, port):
        super().__init__(daemon=True)
        self.i = i
        self.p = Peer.connect(port, timeout=10)
        assert self.p.join(["s%d" % i])[0] == 130
        self.p.send(screen_status(1))
        self.chat = []
        self.got131 = collections.Counter()
        self.got132 = set()
        self.round = 0
        self.state = "idle"
        self.marks = set()
        self.asks = 0
        self.stop = False
        self.lock = threading.Lock()

    def send(self, payload):
        with self.lock:
            self.p.send(payload)

    def run(self):
        while not self.stop:
            payload = self.p.recv(0.05)
            if payload is None:
                if self.p.closed:
                    return
                continue
            c = payload[0]
            if c not in (131, 132, 135, 136):
                continue  # user lists and scoreboards: not checked here
            d = decode(payload)
            if c == 135:
                if LINE.match(d[1]):
                    self.chat.append(d[1])
                elif d[1].startswith("s0: p"):
                    self.marks.add(d[1])
            elif c == 136 and d[1] == 1:
                self.asks += 1
                self.send(song_choice(0, d[2], d[3], d[4]))
            elif c == 136 and d[1] == 2 and self.state == "idle":
                # (a pick the host sent before the start may start it again)
                self.round += 1
                self.state = "start0"
                self.send(screen_status(0))
                self.send(start_request(0x50 + self.i % 9 * 16, 0x30, 0, "t", "s", "a"))
            elif c == 131:
                self.got131[self.round] += 1
                if self.state == "start0":
                    self.state = "start1"
                    self.send(start_request(0x50 + self.i % 9 * 16, 0x30, 1, "t", "s", "a"))
                elif self.state == "start1":
                    self.state = "playing"
                    for k in range(3):
                        self.send(status(0, random.randint(0, 8), 1, random.randint(0, 10 ** 6), k, 5000, 32767))
                    self.send(game_over())
            elif c == 132:
                self.got132.add(self.round)
                self.state = "idle"
                self.send(screen_status(1))


def churn(port, k, stop):
    while not stop.is_set():
        try:
            p = Peer.connect(port, timeout=5)
            p.send(hello())
            p.send(style([(0, "x%d" % k)]))
            p.send(chat("noise from x%d" % k))
            time.sleep(random.uniform(0.05, 0.5))
            p.send_raw(u32(30) + b"cut")  # half a frame, then gone
            p.close()
        except OSError:
            time.sleep(0.1)


def main():
    port, seconds, pid = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
    fds_before = fds(pid)
    steady = [Steady(i, port) for i in range(STEADY)]
    for s in steady:
        s.start()
    stop = threading.Event()
    churners = [threading.Thread(target=churn, args=(port, k, stop), daemon=True) for k in range(CHURN)]
    for t in churners:
        t.start()

    t0 = time.time()
    rss10 = None
    sent = collections.defaultdict(list)
    rounds = 0
    host = steady[0]
    while time.time() - t0 < seconds:
        if rss10 is None and time.time() - t0 >= 10:
            rss10 = rss_kb(pid)
        rounds += 1
        for s in steady:
            line = "c%d-%d" % (s.i, rounds)
            s.send(chat(line))
            sent[s.i].append("s%d: %s" % (s.i, line))
        # Each client's lines follow its return to the selection, so once
        # the host has them all, the server has every client in the selection.
        deadline = time.time() + 10
        while time.time() < deadline and sum(1 for l in host.chat if l.endswith("-%d" % rounds)) < STEADY:
            time.sleep(0.01)
        # The host picks until the song starts (every client must have
        # answered that it has it).
        # Each pick waits for its answer, so that no pick reaches the server
        # after the song has started.
        picks = 0
        while True:
            picks += 1
            mark = "s0: p%d-%d" % (rounds, picks)
            host.send(song_choice(2, "t", "a", "s"))
            host.send(chat(mark[4:]))  # relayed after the pick's answers
            deadline = time.time() + 10
            while time.time() < deadline and mark not in host.marks:
                time.sleep(0.005)
            assert mark in host.marks, "no answer to the host's pick"
            if host.round == rounds:
                break
            asks = host.asks
            deadline = time.time() + 10
            while time.time() < deadline and not all(s.asks >= asks for s in steady):
                time.sleep(0.01)
            time.sleep(0.05)
        deadline = time.time() + 30
        while time.time() < deadline and not all(rounds in s.got132 for s in steady):
            time.sleep(0.02)
        missing = [s.i for s in steady if rounds not in s.got132]
        assert not missing, "round %d: no [132] for %s" % (rounds, missing)
    if rss10 is None:
        rss10 = rss_kb(pid)
    rss_end = rss_kb(pid)

    total = sum(len(v) for v in sent.values())
    deadline = time.time() + 10
    while time.time() < deadline and not all(len(s.chat) >= total for s in steady):
        time.sleep(0.05)
    stop.set()
    for s in steady:
        s.stop = True
    for s in steady:
        s.join(2)
    order = steady[0].chat
    for s in steady:
        assert len(s.chat) == total, "s%d saw %d of %d lines" % (s.i, len(s.chat), total)
        assert s.chat == order, "s%d saw another order" % s.i
        for r in range(1, rounds + 1):
            assert s.got131[r] == 2, "s%d round %d: %d [131]" % (s.i, r, s.got131[r])
    assert sorted(order) == sorted(x for v in sent.values() for x in v), "lines lost or doubled"
    for i, lines in sent.items():
        mine = [l for l in order if l.startswith("s%d:" % i)]
        assert mine == lines, "s%d's lines out of order" % i
    for t in churners:
        t.join(2)
    for s in steady:
        s.p.close()
    time.sleep(1.0)
    grew = rss_end - rss10
    print("rounds %d lines %d rss %d kB -> %d kB fds %d -> %d" % (rounds, total, rss10, rss_end, fds_before, fds(pid)))
    # Measured from the 10 s mark, once every pool the room uses is mapped
    # (the first seconds move the sanitizer's figure by megabytes). A queue
    # that fell behind gives its room back when it drains, so a slow client
    # leaves no high-water mark; a leak of the rounds (about 100 a minute, 56
    # clients each) grows far past 1 MiB.
    assert grew < 1024, "resident memory grew by %d kB" % grew
    assert fds(pid) == fds_before, "descriptors %d, were %d" % (fds(pid), fds_before)
    print("ok")


if __name__ == "__main__":
    main()

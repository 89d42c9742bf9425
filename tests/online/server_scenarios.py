#!/usr/bin/env python3
"""Scenarios against a running LAN server: server_scenarios.py PORT NAME.
Each is written from the protocol's tables (netpeer) and asserts what the
server sends; exit status 0 when it holds. The server's name is "Srv" and its
start wait 0.1 s."""
import socket
import sys
import time
from netpeer import *


def peer(port, names, source="127.0.0.1"):
    s = socket.socket()
    s.bind((source, 0))
    s.settimeout(5)
    s.connect(("127.0.0.1", port))
    p = Peer(s)
    if names is not None:
        assert p.join(names) == [130, 1, "Srv", 0], p.log
    return p


def named(p, n):
    """Waits for a user list with n names (the server has seen every style)."""
    return p.expect(137, where=lambda d: sum(1 for e in d[3:] if e[1]) == n)


def users(p):
    """The latest user list in the log after waiting for one."""
    return p.expect(137)


def dropped(p):
    """Reads what is left; true when the server closed the connection."""
    p.frames(timeout=2)
    return p.closed


def sync(sender, watcher, name):
    """The server has handled what the sender sent so far."""
    sender.send(chat("sync"))
    watcher.expect(135, where=lambda d: d[1] == name + ": sync")


def in_selection(*peers):
    for p in peers:
        p.send(screen_status(1))
    for p in peers:
        for q in peers:
            q.expect(135, where=lambda d: "entered the song selection." in d[1])


def hello_reply(port):
    a = peer(port, None)
    a.send(hello(2, "x"))
    assert a.expect(130) == [130, 1, "Srv", 0]
    a.send(ping())
    a.expect(129)


def styles(port):
    a = peer(port, ["ann"])
    assert users(a) == [137, 2, 2, [1, "ann"], [0, ""]]
    b = peer(port, ["bob", "cat"])
    want = [137, 4, 4, [1, "ann"], [0, ""], [1, "bob"], [1, "cat"]]
    a.expect(137, where=lambda d: d == want)
    b.expect(137, where=lambda d: d == want)
    # A third slot, or more than two entries, is no style.
    b.send(u8(6) + u8(1) + u8(9) + nt("zed"))
    b.send(u8(6) + u8(3) + u8(0) + nt("x") + u8(1) + nt("y") + u8(1) + nt("z"))
    b.send(chat("still here"))
    line = a.expect(135)
    assert line == [135, "bob&cat: still here"], line
    assert not [d for d in map(decode, a.log) if d[0] == 137 and d != want and len(d) > 5], a.log


def pick(port):
    a, b = peer(port, ["ann"]), peer(port, ["bob"])
    in_selection(a, b)
    b.send(song_choice(2, "t", "ar", "s"))
    assert b.expect(135) == [135, "Srv: You do not have permission to pick a song."]
    a.send(song_choice(2, "t", "ar", "s"))
    for p in (a, b):
        assert p.expect(136) == [136, 1, "t", "ar", "s"]
        assert p.expect(135) == [135, 'Srv: Play "t s"?']
    # b lacks it: a second pick starts nothing.
    b.send(song_choice(1, "t", "ar", "s"))
    a.expect(135, where=lambda d: d[1] == 'Srv: bob lacks song "t"')
    a.send(song_choice(0, "t", "ar", "s"))
    a.send(song_choice(2, "t", "ar", "s"))
    got = a.frames(136, 0.5)
    assert got == [[136, 1, "t", "ar", "s"]], got
    # Now b has it: the host's next pick starts, once asked again.
    b.send(song_choice(0, "t", "ar", "s"))
    sync(b, a, "bob")
    a.send(song_choice(2, "t", "ar", "s"))
    a.expect(136, where=lambda d: d[1] == 2)
    b.expect(136, where=lambda d: d[1] == 2)
    # A different song afterwards asks again and starts nothing.
    a.send(song_choice(2, "u", "ar", "s"))
    assert a.expect(136) == [136, 1, "u", "ar", "s"]
    a.expect(135, where=lambda d: d[1] == 'Srv: Play "u s"?')
    assert not a.frames(136, 0.3)


def force_start(port):
    a, b = peer(port, ["ann"]), peer(port, ["bob"])
    in_selection(a, b)
    a.send(song_choice(2, "t", "ar", "s"))
    b.send(song_choice(1, "t", "ar", "s"))
    b.send(chat("/have"))
    a.expect(135, where=lambda d: d[1] == "Srv: bob forces has song.")
    a.send(song_choice(0, "t", "ar", "s"))
    b.send(chat("/force_start"))
    assert b.expect(135, where=lambda d: "permission" in d[1])[1] == "You do not have permission to use server commands."
    a.send(chat("/force_start"))
    assert a.expect(136) [1] in (1, 2)
    b.expect(136, where=lambda d: d[1] == 3)


def pick_twice(a, b):
    """The host picks, both have the song, the host picks again: started."""
    in_selection(a, b)
    a.send(song_choice(2, "t", "ar", "s"))
    b.send(song_choice(0, "t", "ar", "s"))
    a.send(song_choice(0, "t", "ar", "s"))
    sync(b, a, "bob")
    a.send(song_choice(2, "t", "ar", "s"))
    for p in (a, b):
        p.expect(136, where=lambda d: d[1] == 2)


def play_round(a, b):
    """Both pick and start; returns when both got [131] twice."""
    pick_twice(a, b)
    for p in (a, b):
        p.send(screen_status(0))
    t0 = time.time()
    a.send(start_request(0x50, 0x30, 0, "t", "s", "ar"))
    b.send(start_request(0x70, 0x40, 0, "t", "s", "ar"))
    for p in (a, b):
        p.expect(131)
    assert time.time() - t0 >= 0.1
    a.send(start_request(0x50, 0x30, 1, "t", "s", "ar"))
    b.send(start_request(0x70, 0x40, 1, "t", "s", "ar"))
    for p in (a, b):
        p.expect(131)


def start(port):
    a, b = peer(port, ["ann"]), peer(port, ["bob"])
    play_round(a, b)


def scoreboard(port):
    a, b, c = peer(port, ["ann"]), peer(port, ["bob"]), peer(port, ["cat"])
    play_round(a, b)
    a.send(status(0, 6, 1, 500, 3, 5000, 32767))
    b.send(status(0, 6, 2, 500, 7, 5000, 32767))
    # Once both statuses count, the next second's board ties them in client order.
    a.expect(133, 3, where=lambda d: d[1] == 1 and d[3] == [3, 7])
    assert a.expect(133) == [133, 2, 2, [1, 2]]
    assert a.expect(133, 3) == [133, 0, 2, [0, 2]]
    b.send(status(0, 5, 2, 900, 8, 5000, 32767))
    a.expect(133, 3, where=lambda d: d[1] == 0 and d[3] == [2, 0])
    assert not c.frames(133, 1.2), "a client not in game gets no scoreboard"


def stats(port):
    a, b = peer(port, ["ann"]), peer(port, ["bob"])
    a.send(player_options("A1", ""))
    b.send(player_options("B1", ""))
    play_round(a, b)
    for code in (6, 6, 5, 4, 3, 2, 1, 8, -1):
        a.send(status(0, code, 1, 1000, 4, 5000, 32767))
    # Far outside the great window (offset code 2000 ~ 15 s).
    b.send(status(0, 4, 2, 700, 2, 5000, 2000))
    b.send(status_raw(0xFF, 2, 700, 2, 5000, 0))
    time.sleep(0.1)
    a.send(game_over())
    time.sleep(0.2)
    assert not a.frames(132, 0.2), "the statistics wait for the last player"
    b.send(game_over())
    for p in (a, b):
        d = p.expect(132)
        assert d[1:6] == [2, [0, 2], [1000, 700], [1, 2], [3, 4]], d
        # counts of 6,5,4,3,2,1, of 8, max combo
        assert [g[0] for g in d[6:14]] == [2, 1, 1, 1, 1, 1, 1, 4], d
        assert [g[1] for g in d[6:14]] == [0, 0, 1, 0, 0, 0, 0, 2], d
        assert d[14] == ["A1", "TIMING B1"], d


def partner_drops(port):
    a, b = peer(port, ["ann"]), peer(port, ["bob"])
    pick_twice(a, b)
    a.send(start_request(0x50, 0x30, 0))
    assert not a.frames(131, 0.4), "b has not asked yet"
    b.close()
    a.expect(131)


def kick(port):
    a, b, c = peer(port, ["ann"]), peer(port, ["x"]), peer(port, ["x"])
    named(a, 3)
    b.send(chat("/kick x"))
    assert b.expect(135) == [135, "You do not have permission to use server commands."]
    a.send(chat("/kick x"))
    a.expect(135, where=lambda d: d[1] == "Srv: Kicked x.")
    b.expect(135, where=lambda d: d[1] == "Srv: Kicked x.")
    assert dropped(b), "the first x is dropped"
    a.expect(137, where=lambda d: d[2] == 4)
    c.send(chat("still"))
    c.expect(135, where=lambda d: d[1] == "x: still")
    # The host kicking itself: the others go on.
    a.send(chat("/kick ann"))
    c.expect(137, where=lambda d: d[2] == 2 and d[3] == [1, "x"])


def ban(port):
    a = peer(port, ["ann"])
    b = peer(port, ["bob"], source="127.0.0.2")
    named(a, 2)
    a.send(chat("/ban bob"))
    a.expect(135, where=lambda d: d[1] == "Srv: Banned bob.")
    assert dropped(b)
    again = peer(port, None, source="127.0.0.2")
    try:
        again.send(hello())
        assert again.recv(1) is None, "a banned address is refused"
    except OSError:
        pass
    other = peer(port, ["cat"], source="127.0.0.3")
    other.send(chat("hi"))
    other.expect(135, where=lambda d: d[1] == "cat: hi")


def list_and_screens(port):
    a, b = peer(port, ["ann"]), peer(port, ["bob", "cat"])
    named(a, 3)
    in_selection(a, b)
    a.send(chat("/list"))
    assert a.expect(135) == [135, "Player List:\nann\nbob\ncat\n"]
    b.send(screen_status(3))
    a.expect(135, where=lambda d: d[1] == "Srv: bob&cat went into options.")
    a.expect(137, where=lambda d: d[5] == [3, "bob"])



def hostile(port):
    """An honest pair plays a round to the statistics while others attack."""
    a, b = peer(port, ["ann"]), peer(port, ["bob"])
    named(a, 2)
    attackers = []

    def raw(data, then_close=False):
        s = peer(port, None)
        s.send(hello())
        s.send_raw(data)
        if then_close:
            s.close()
        else:
            attackers.append(s)
        return s

    impossible = raw(u32(0xFFFFFFF0) + b"x" * 8)         # a length no stream carries
    overlong = raw(u32(3000) + b"\x07" + b"y" * 2999)     # a chat over a packet: cut, and read on
    raw(u32(0) + u32(1) + b"\x07")                     # empty and one-byte frames
    raw(u32(40) + b"half")                              # half a frame, then silence
    raw(u32(40) + b"half", then_close=True)             # half a frame, then gone
    evil = raw(style([(0, "evil")]))
    for byte in (0x7F, 0x29, 0x09):
        evil.send(status_raw(byte, 1, 99, 1, 1, 1))
    evil.send(u8(6) + u8(1) + u8(9) + nt("slot nine"))
    flood = raw(style([(0, "flood")]))
    big = chat("z" * 900)
    for _ in range(600):                             # never reads the relays
        try:
            flood.send(big)
        except OSError:
            break
    many = []
    for _ in range(200):
        try:
            many.append(peer(port, None))
        except OSError:
            pass

    t0 = time.time()
    play_round(a, b)
    a.send(status(0, 6, 1, 100, 1, 5000, 32767))
    b.send(status(0, 5, 2, 90, 1, 5000, 32767))
    a.send(game_over())
    b.send(game_over())
    d = a.expect(132, 10)
    assert d[1] == 2 and d[3] == [100, 90], d
    b.expect(132, 10)
    took = time.time() - t0
    assert took < 10, "the pair waited %.1f s" % took
    assert dropped(impossible), "a length no stream carries drops its link"
    assert not dropped(overlong), "a frame over 1020 bytes is cut, its link kept"
    for s in many:
        s.close()


if __name__ == "__main__":
    globals()[sys.argv[2]](int(sys.argv[1]))
    print("ok")

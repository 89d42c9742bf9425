#!/usr/bin/env python3
"""A peer of the online protocol written from its message tables alone:
a client for the LAN server and a scripted server for the client.

Frames are a 4-byte big-endian length and the payload; payload byte 0 is
the command; numbers are unsigned big-endian; a text is its bytes and a zero.

Library use: Client(port).send(hello(2, "v")); Client.expect(130).
Command line:
  netpeer.py serve SCRIPT   listens on a free port, prints "port N", then runs
                            the script's lines against the first connection:
                              expect CMD [SECONDS]   wait for a frame, print it
                              send CMD FIELD...      u8:N u16:N u32:N nt:TEXT
                                                     (\\n a line feed, \\s a space)
                              raw HEX                bytes as they stand
                              sleep SECONDS | silence SECONDS | close
                              trace    from here every frame read is also
                                       printed as it comes, "got [...]"
                            and prints every frame it read as "recv [...]".
"""
import json
import select
import socket
import struct
import sys
import time


def u8(v): return struct.pack(">B", v & 0xFF)
def u16(v): return struct.pack(">H", v & 0xFFFF)
def u32(v): return struct.pack(">I", v & 0xFFFFFFFF)
def nt(s): return (s.encode("latin-1") if isinstance(s, str) else s) + b"\0"
def frame(payload): return u32(len(payload)) + payload


# Client to server.
def ping(): return u8(0)
def ping_reply(): return u8(1)
def hello(version=2, text="netpeer"): return u8(2) + u8(version) + nt(text)
def start_request(meters, diffs, position, title="", subtitle="", artist="", course="",
                  song_opts="", p1_opts="", p2_opts=""):
    return (u8(3) + u8(meters) + u8(diffs) + u8(position * 16) + nt(title) + nt(subtitle)
            + nt(artist) + nt(course) + nt(song_opts) + nt(p1_opts) + nt(p2_opts))
def game_over(): return u8(4)
def status(player, code, grade=0, score=0, combo=0, life=0, offset=0):
    return u8(5) + u8(player * 16 + code) + u8(grade * 16) + u32(score) + u16(combo) + u16(life) + u16(offset)
def status_raw(byte, grade=0, score=0, combo=0, life=0, offset=0):
    return u8(5) + u8(byte) + u8(grade * 16) + u32(score) + u16(combo) + u16(life) + u16(offset)
def style(entries): return u8(6) + u8(len(entries)) + b"".join(u8(p) + nt(n) for p, n in entries)
def chat(text): return u8(7) + nt(text)
def song_choice(mode, title, artist="", subtitle=""): return u8(8) + u8(mode) + nt(title) + nt(artist) + nt(subtitle)
def screen_status(code): return u8(10) + u8(code)
def player_options(a, b): return u8(11) + nt(a) + nt(b)


class Reader:
    def __init__(self, data): self.d, self.p = data, 0
    def u8(self):
        v = self.d[self.p] if self.p < len(self.d) else 0
        self.p += 1
        return v
    def u16(self):
        v = struct.unpack(">H", self.d[self.p:self.p + 2].ljust(2, b"\0"))[0]
        self.p += 2
        return v
    def u32(self):
        v = struct.unpack(">I", self.d[self.p:self.p + 4].ljust(4, b"\0"))[0]
        self.p += 4
        return v
    def nt(self):
        end = self.d.find(b"\0", self.p)
        if end < 0:
            end = len(self.d)
        s = self.d[self.p:end].decode("latin-1")
        self.p = end + 1
        return s


def decode(payload):
    """A frame as a list: the command and its fields, per the tables."""
    if not payload:
        return []
    r = Reader(payload)
    c = r.u8()
    if c in (0, 1, 4, 128, 129, 131):
        return [c]
    if c == 2: return [c, r.u8(), r.nt()]
    if c == 3:
        return [c, r.u8(), r.u8(), r.u8()] + [r.nt() for _ in range(7)]
    if c == 5: return [c, r.u8(), r.u8(), r.u32(), r.u16(), r.u16(), r.u16()]
    if c == 6:
        n = r.u8()
        return [c, n] + [[r.u8(), r.nt()] for _ in range(n)]
    if c in (7, 134, 135): return [c, r.nt()]
    if c in (8, 136): return [c, r.u8(), r.nt(), r.nt(), r.nt()]
    if c == 10: return [c, r.u8()]
    if c == 11: return [c, r.nt(), r.nt()]
    if c in (12, 140): return [c, payload[1:].hex()]
    if c == 130: return [c, r.u8(), r.nt(), r.u32()]
    if c == 132:
        n = r.u8()
        out = [c, n, [r.u8() for _ in range(n)], [r.u32() for _ in range(n)],
               [r.u8() for _ in range(n)], [r.u8() for _ in range(n)]]
        out += [[r.u16() for _ in range(n)] for _ in range(8)]
        out.append([r.nt() for _ in range(n)])
        return out
    if c == 133:
        sec, n = r.u8(), r.u8()
        return [c, sec, n, [r.u16() if sec == 1 else r.u8() for _ in range(n)]]
    if c == 137:
        slots, n = r.u8(), r.u8()
        return [c, slots, n] + [[r.u8(), r.nt()] for _ in range(n)]
    if c == 138: return [c, r.nt(), r.nt()]
    return [c, payload[1:].hex()]


class Peer:
    def __init__(self, sock):
        self.s = sock
        self.buf = b""
        self.log = []  # the last frames' payloads
        self.closed = False

    @classmethod
    def connect(cls, port, host="127.0.0.1", timeout=5):
        return cls(socket.create_connection((host, port), timeout=timeout))

    def send(self, payload): self.s.sendall(frame(payload))
    def send_raw(self, data): self.s.sendall(data)

    def _fill(self, timeout):
        r, _, _ = select.select([self.s], [], [], max(0, timeout))
        if not r:
            return False
        try:
            data = self.s.recv(65536)
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return False
        self.buf += data
        return True

    def recv(self, timeout=5.0):
        """One frame's payload, or None when none came in time."""
        deadline = time.time() + timeout
        while True:
            if len(self.buf) >= 4:
                n = struct.unpack(">I", self.buf[:4])[0]
                if len(self.buf) >= 4 + n:
                    p, self.buf = self.buf[4:4 + n], self.buf[4 + n:]
                    self.log.append(p)
                    del self.log[:-16]
                    if getattr(self, "trace", False):
                        print("got " + json.dumps(decode(p)), flush=True)
                    return p
            left = deadline - time.time()
            if left <= 0 or self.closed:
                return None
            self._fill(left)

    def expect(self, cmd, timeout=5.0, where=None):
        """The next frame with that command (others are kept in the log)."""
        deadline = time.time() + timeout
        while True:
            p = self.recv(deadline - time.time())
            if p is None:
                raise AssertionError("no frame %d in %.1f s; got %s" % (cmd, timeout, json.dumps([decode(x) for x in self.log[-8:]])))
            d = decode(p)
            if d and d[0] == cmd and (where is None or where(d)):
                return d

    def frames(self, cmd=None, timeout=0.3):
        """Every frame that arrives within the timeout (of that command)."""
        out = []
        while True:
            p = self.recv(timeout)
            if p is None:
                return out
            d = decode(p)
            if cmd is None or d[0] == cmd:
                out.append(d)

    def join(self, names, version_text="netpeer"):
        """Hello, then the style with one or two names; returns the hello reply."""
        self.send(hello(2, version_text))
        r = self.expect(130)
        self.send(style([(i, n) for i, n in enumerate(names)]))
        return r

    def close(self): self.s.close()


def parse_field(f):
    kind, _, value = f.partition(":")
    if kind == "u8": return u8(int(value, 0))
    if kind == "u16": return u16(int(value, 0))
    if kind == "u32": return u32(int(value, 0))
    if kind == "nt": return nt(value.replace("\\n", "\n").replace("\\s", " "))
    raise ValueError("bad field " + f)


def serve(script_path):
    lines = [l.strip() for l in open(script_path) if l.strip() and not l.startswith("#")]
    ls = socket.socket()
    ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind(("127.0.0.1", 0))
    ls.listen(1)
    print("port %d" % ls.getsockname()[1], flush=True)
    ls.settimeout(20)
    conn, _ = ls.accept()
    peer = Peer(conn)
    for line in lines:
        words = line.split(" ")
        op = words[0]
        if op == "expect":
            t = float(words[2]) if len(words) > 2 else 5.0
            try:
                d = peer.expect(int(words[1]), t)
                print("recv " + json.dumps(d), flush=True)
            except AssertionError as e:
                print("missing " + str(e), flush=True)
        elif op == "send":
            rest = " ".join(words[2:])
            fields = [parse_field(f) for f in rest.split(" ") if f] if rest else []
            peer.send(u8(int(words[1])) + b"".join(fields))
        elif op == "raw":
            peer.send_raw(bytes.fromhex("".join(words[1:])))
        elif op in ("sleep", "silence"):
            time.sleep(float(words[1]))
        elif op == "trace":
            peer.trace = True
        elif op == "close":
            peer.close()
            print("closed", flush=True)
            return
    for d in peer.frames(timeout=0.5):
        print("recv " + json.dumps(d), flush=True)
    peer.close()
    print("closed", flush=True)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "serve":
        serve(sys.argv[2])
    else:
        print(__doc__)
        sys.exit(2)

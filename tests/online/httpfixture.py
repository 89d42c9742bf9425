#!/usr/bin/env python3
"""An HTTP/1.0 server with scripted faults for the package download:
httpfixture.py PORTFILE  serves on a free loopback port (written to PORTFILE, or
printed when it is "-")
until killed. Paths:
  /Big.ZIP, /dir/Big.ZIP   3 MiB of numbered bytes with a Content-Length
  /nolen/Big.ZIP           the same without one, ended by closing
  /short/Big.ZIP           3 MiB announced, closed after 1 byte
  /over/Big.ZIP            3 MiB announced, 3 MiB + 10 sent
  /keys/Keys.zip           a zip holding data/keys/key.txt
  /pack/Pack.zip           a zip holding Songs/g/s/s.sm
  /dir/                    a page with one upper-case and one lower-case link
  /bigpage/                a 2 MiB page with a link in each MiB
  /bad.zip                 a malformed status line
  /hugehead/               an endless header
  anything else            404 Not Found
"""
import io
import os
import socket
import sys
import threading
import zipfile

BIG = bytes((i * 7 + i // 251) & 0xFF for i in range(3 * 1024 * 1024))


def zip_of(names):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        for n in names:
            z.writestr(n, "x")
    return b.getvalue()


def page(body):
    return b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + body


def handle(conn):
    try:
        req = b""
        while b"\r\n\r\n" not in req and len(req) < 65536:
            d = conn.recv(4096)
            if not d:
                return
            req += d
        path = req.split(b" ")[1].decode("latin-1")
        ok = "HTTP/1.0 200 OK\r\n"
        if path in ("/Big.ZIP", "/dir/Big.ZIP"):
            conn.sendall((ok + "content-length: %d\r\n\r\n" % len(BIG)).encode() + BIG)
        elif path == "/nolen/Big.ZIP":
            conn.sendall(ok.encode() + b"\r\n" + BIG)
        elif path == "/short/Big.ZIP":
            conn.sendall((ok + "Content-Length: %d\r\n\r\n" % len(BIG)).encode() + BIG[:1])
        elif path == "/over/Big.ZIP":
            conn.sendall((ok + "Content-Length: %d\r\n\r\n" % len(BIG)).encode() + BIG + b"0123456789")
        elif path == "/keys/Keys.zip":
            z = zip_of(["data/keys/key.txt"])
            conn.sendall((ok + "Content-Length: %d\r\n\r\n" % len(z)).encode() + z)
        elif path == "/pack/Pack.zip":
            z = zip_of(["Songs/g/s/s.sm"])
            conn.sendall((ok + "Content-Length: %d\r\n\r\n" % len(z)).encode() + z)
        elif path == "/dir/":
            conn.sendall(page(b'<html><A HREF="a.zip">Pack A</A> <a href="b.zip">Pack B</a></html>'))
        elif path == "/bigpage/":
            first = b'<A HREF="one.zip">One</A>'.ljust(1024 * 1024, b" ")
            conn.sendall(page(first + b'<A HREF="two.zip">Two</A>'.ljust(1024 * 1024, b" ")))
        elif path == "/bad.zip":
            conn.sendall(b"garbage\r\n\r\nbody")
        elif path == "/hugehead/":
            conn.sendall(b"HTTP/1.0 200 OK\r\n" + b"X-Pad: " + b"p" * 40000)
        else:
            conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found")
    except OSError:
        pass
    finally:
        conn.close()


def main():
    ls = socket.socket()
    ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind(("127.0.0.1", 0))
    ls.listen(16)
    if sys.argv[1] == "-":
        print(ls.getsockname()[1], flush=True)
    else:
        with open(sys.argv[1] + ".tmp", "w") as f:
            f.write(str(ls.getsockname()[1]))
        os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    while True:
        conn, _ = ls.accept()
        threading.Thread(target=handle, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Asks an X11 window to close as its title bar's close box does: sends it
the WM_DELETE_WINDOW message of the WM_PROTOCOLS protocol (what a window
manager sends when the close box is clicked). Speaks the X11 protocol over
the display's local socket with the MIT-MAGIC-COOKIE-1 of XAUTHORITY.

Usage: x11_close.py WINDOW_ID   (DISPLAY and XAUTHORITY from the environment)
"""
import os
import socket
import struct
import sys


def pad(n):
    return (4 - n % 4) % 4


def read_cookie(display_number):
    path = os.environ.get("XAUTHORITY") or os.path.expanduser("~/.Xauthority")
    try:
        data = open(path, "rb").read()
    except OSError:
        return b"", b""
    at = 0

    def field():
        nonlocal at
        (n,) = struct.unpack(">H", data[at:at + 2])
        value = data[at + 2:at + 2 + n]
        at += 2 + n
        return value
    while at + 2 <= len(data):
        at += 2  # family
        field()  # address
        number = field()
        name = field()
        cookie = field()
        if name == b"MIT-MAGIC-COOKIE-1" and (number == b"" or number == display_number.encode()):
            return name, cookie
    return b"", b""


def recv_exact(sock, n):
    out = b""
    while len(out) < n:
        chunk = sock.recv(n - len(out))
        if not chunk:
            raise SystemExit("the X server closed the connection")
        out += chunk
    return out


def main():
    window = int(sys.argv[1], 0)
    display = os.environ.get("DISPLAY", ":0")
    number = display.split(":", 1)[1].split(".", 1)[0]
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.connect("/tmp/.X11-unix/X" + number)
    name, cookie = read_cookie(number)
    setup = struct.pack("<BxHHHHxx", 0x6C, 11, 0, len(name), len(cookie))
    setup += name + b"\0" * pad(len(name)) + cookie + b"\0" * pad(len(cookie))
    sock.sendall(setup)
    head = recv_exact(sock, 8)
    if head[0] != 1:
        raise SystemExit("the X server refused the connection")
    (extra,) = struct.unpack("<H", head[6:8])
    recv_exact(sock, extra * 4)

    def intern(atom_name):
        body = atom_name.encode()
        request = struct.pack("<BBHHxx", 16, 0, 2 + (len(body) + pad(len(body))) // 4, len(body))
        sock.sendall(request + body + b"\0" * pad(len(body)))
        while True:
            reply = recv_exact(sock, 32)
            if reply[0] == 0:
                raise SystemExit("InternAtom failed")
            if reply[0] == 1:
                (extra_len,) = struct.unpack("<I", reply[4:8])
                recv_exact(sock, extra_len * 4)
                return struct.unpack("<I", reply[8:12])[0]

    protocols = intern("WM_PROTOCOLS")
    delete = intern("WM_DELETE_WINDOW")
    event = struct.pack("<BBHII5I", 33, 32, 0, window, protocols, delete, 0, 0, 0, 0)
    sock.sendall(struct.pack("<BBHII", 25, 0, 11, window, 0) + event)
    # A round trip makes sure the server has taken the request.
    intern("WM_PROTOCOLS")
    sock.close()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""A stand-in for the reader of outside pictures that lies.

Started by the program as its reader (with "--serve" and its end of the
connection as descriptor 3), it speaks the reader's messages: for each
request (the picture file and the memory file passed with it) it answers
that a decoding process started, writes into the memory file the block that
the file PICTURE.lie beside the picture asks for, and answers that the
decoding ended with the exit code asked for. It decodes nothing.

PICTURE.lie holds one line of fields, "name=value" separated by blanks:
  magic=good|bad   the block's magic (good)
  state=N          the block's state (1, every row written)
  width=N height=N indexed=0|1|2 entries=N
                   (the rows' form: colours of four bytes, indices of one,
                   pixels of three bytes)
  width=fit        the widest rows of that height that fit the memory file
                   after the head (in bytes of the form), past=N pixels more
  table=0xRRGGBB   every colour of the table (0)
  fill=N           every byte of the rows written (0x40); rows=N how many
                   bytes of rows are written at most (those that fit)
  exit=N           the exit code told (0, the block holds the picture)

The messages (all numbers little-endian): a request of 48 bytes (magic
0x51434950, then seven 32-bit and two 64-bit fields) with two descriptors;
the answers of 8 bytes, magic 0x53434950 (started, the process number) and
0x45434950 (ended, the wait status). The block: 8 bytes of magic
"TMPIX01\\0", six 32-bit fields (state, width, height, form, entries, a
spare one), 256 colours of 32 bits, the rows from byte 1088.
"""
import array
import os
import socket
import struct
import sys

REQUEST = 48
ROWS_AT = 1088


def fields(path):
    try:
        with open(path + ".lie") as f:
            text = f.read()
    except OSError:
        return {}
    return dict(part.split("=", 1) for part in text.split())


def block(lie, room):
    num = lambda key, default: int(lie.get(key, str(default)), 0)  # noqa: E731
    magic = b"TMPIX01\0" if lie.get("magic", "good") == "good" else b"NOTAPIX\0"
    width = num("width", 0) if lie.get("width") != "fit" else \
        room // ({1: 1, 2: 3}.get(num("indexed", 0), 4) * max(num("height", 1), 1)) + num("past", 0)
    head = magic + struct.pack("<6I", num("state", 1), width, num("height", 0), num("indexed", 0),
                               num("entries", 0), 0)
    head += struct.pack("<I", num("table", 0) | 0xFF000000) * 256
    head = head.ljust(ROWS_AT, b"\0")
    rows = min(num("rows", room), room)
    return head + bytes([num("fill", 0x40)]) * rows, num("exit", 0)


def main():
    if len(sys.argv) < 2 or sys.argv[1] != "--serve":
        return 64
    conn = socket.socket(fileno=3)
    while True:
        try:
            msg, fds, _, _ = socket.recv_fds(conn, REQUEST, 2)
        except OSError:
            return 0
        if len(msg) != REQUEST or len(fds) != 2:
            return 0
        picture, memory = fds
        path = os.readlink("/proc/self/fd/%d" % picture)
        size = os.fstat(memory).st_size
        data, code = block(fields(path), max(0, size - ROWS_AT))
        os.pwrite(memory, data[:size], 0)
        os.close(picture)
        os.close(memory)
        conn.sendall(struct.pack("<Ii", 0x53434950, os.getpid()))
        conn.sendall(struct.pack("<Ii", 0x45434950, (code & 0xFF) << 8))


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes damaged-page.bookmarkdb: a 12 KiB bookmark database with one damaged page.

The file is made the way the browser makes it (the same two tables, a home page, a folder
"News" with three bookmarks, two top-level bookmarks, each with a small PNG icon), then two
bytes of page 3, the bookmarks table, are changed in the row "Paper" (key 4, in "News"):

- its key becomes 100, so the page's keys are out of order and a search for key 5 ("News")
  ends before that row;
- the type byte of its last field (parentkey) claims two bytes where one is stored, so reading
  that field fails with SQLITE_CORRUPT.

Reading the folders and, for each, its bookmarks while the folder query is still running
then never ends: the failing bookmark query ends the read transaction, the folder query goes
back to where it was by searching for its key, lands before "News" and returns it again.

Usage: make_damaged_page.py [output]   (default: damaged-page.bookmarkdb beside this script)
"""
import os
import sqlite3
import struct
import sys
import zlib


def png_1x1():
    def chunk(kind, data):
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(b"\x00\x00\x00\x00\x00")) + chunk(b"IEND", b""))


def varint(buf, pos):
    """SQLite's variable-length integer at pos: (value, position after it)."""
    value = 0
    for i in range(9):
        byte = buf[pos + i]
        if i == 8:
            return (value << 8) | byte, pos + 9
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos + i + 1
    raise ValueError("bad varint")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "damaged-page.bookmarkdb")
    if os.path.exists(out):
        os.remove(out)
    db = sqlite3.connect(out)
    db.execute("PRAGMA page_size = 4096")
    db.execute("CREATE TABLE version (versionnumber INTEGER);")
    db.execute("INSERT INTO version (versionnumber) VALUES (1)")
    db.execute("CREATE TABLE bookmarks (key INTEGER PRIMARY KEY, name STRING, location STRING, "
               "priority INTEGER, pixmap BLOB, isfolder INTEGER, parentlevel INTEGER, parentkey "
               "INTEGER);")
    icon = png_1x1()
    rows = [(1, "Help page", "help", -1, icon, 0, 0, 0),
            (2, "Top", "http://top.example/", 0, icon, 0, 0, 0),
            (3, "Radio", "http://radio.example/", 0, icon, 0, 1, 5),
            (4, "Paper", "http://paper.example/", 0, icon, 0, 1, 5),
            (5, "News", "", 0, icon, 1, 0, 0),
            (6, "Mail", "http://mail.example/", 0, icon, 0, 1, 5),
            (7, "Other", "http://other.example/", 0, icon, 0, 0, 0)]
    db.executemany("INSERT INTO bookmarks VALUES (?, ?, ?, ?, ?, ?, ?, ?)", rows)
    db.commit()
    db.close()

    data = bytearray(open(out, "rb").read())
    assert len(data) == 3 * 4096, len(data)
    page = 2 * 4096  # page 3: the bookmarks table, one leaf page
    assert data[page] == 0x0D
    cells = struct.unpack(">H", data[page + 3:page + 5])[0]
    for c in range(cells):
        cell = page + struct.unpack(">H", data[page + 8 + 2 * c:page + 10 + 2 * c])[0]
        _, pos = varint(data, cell)  # payload size
        key_pos = pos
        key, pos = varint(data, pos)
        if key != 4:
            continue
        header_size, types_pos = varint(data, pos)
        header_end = pos + header_size
        types = []
        while types_pos < header_end:
            start = types_pos
            serial, types_pos = varint(data, types_pos)
            types.append((start, serial))
        parentkey_pos, serial = types[7]
        assert serial == 1 and data[key_pos] == 4
        data[key_pos] = 100
        data[parentkey_pos] = 2
        break
    else:
        raise SystemExit("row 4 not found")
    open(out, "wb").write(data)


if __name__ == "__main__":
    main()

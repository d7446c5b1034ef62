#!/usr/bin/env python3
"""Writes assets/scroll_tab.dat and assets/win_tab.dat, the throttle display
character set. Run from the repository root; the output is committed."""
import pathlib

# Throttle codes 0..76 in order. Code 0 is the blank that pads short names.
CHARSET = (
    [" "]
    + [chr(c) for c in range(ord("0"), ord("9") + 1)]
    + [chr(c) for c in range(ord("A"), ord("Z") + 1)]
    + [chr(c) for c in range(ord("a"), ord("z") + 1)]
    + list("ÄÖÜäöüß")
    + list("-./'+()")
)
assert len(CHARSET) == 77, len(CHARSET)
SUBSTITUTE = "-"  # what a PC character outside the set is sent as

def cp1252(ch):
    return ch.encode("cp1252")[0]

def write(path, values):
    path.write_bytes(b"".join(b"%d\r\n" % v for v in values))

root = pathlib.Path(__file__).resolve().parent.parent / "assets"
scroll = [cp1252(ch) for ch in CHARSET]
win = [CHARSET.index(SUBSTITUTE)] * 256
for code, ch in enumerate(CHARSET):
    win[cp1252(ch)] = code
write(root / "scroll_tab.dat", scroll)
write(root / "win_tab.dat", win)

#!/usr/bin/env python3
"""Records what a full-screen program sends to a VT100 of 24 x 80.

    record_streams.py OUT -- COMMAND ARGS...   (keys from KEYS, below)

The program runs on a pseudo-terminal with TERM=vt100; the keys of the
--keys argument are typed one step at a time, each after the output has
been quiet for a moment.  The identification question (ESC [ c, ESC Z) is
answered as this program's emulator answers it, a cursor position report
with the last line.  Everything the program wrote goes to OUT, and the
offsets where it fell quiet (one screen shown, waiting for a key), one a
line, to OUT.steps.  Used once to make the differential test's fixtures
(tests/vt/streams/).

Keys: steps separated by '|'; in a step, \\r, \\e and \\xNN are understood.
"""
import argparse
import os
import pty
import select
import struct
import fcntl
import termios
import time


def unescape(step):
    return step.replace("\\e", "\\x1b").encode().decode("unicode_escape").encode("latin-1")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--keys", default="")
    ap.add_argument("--quiet", type=float, default=0.4)
    ap.add_argument("command", nargs="+")
    a = ap.parse_args()

    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "vt100"
        os.environ["LINES"] = "24"
        os.environ["COLUMNS"] = "80"
        os.execvp(a.command[0], a.command)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    out = bytearray()
    steps = [unescape(s) for s in a.keys.split("|")] if a.keys else []

    def pump(quiet):
        last = time.monotonic()
        while time.monotonic() - last < quiet:
            r, _, _ = select.select([fd], [], [], 0.05)
            if not r:
                continue
            try:
                data = os.read(fd, 65536)
            except OSError:
                return False
            if not data:
                return False
            out.extend(data)
            last = time.monotonic()
            for ask in (b"\x1b[c", b"\x1b[0c", b"\x1bZ"):
                if ask in data:
                    os.write(fd, b"\x1b[?1;2c")
            if b"\x1b[6n" in data:
                os.write(fd, b"\x1b[24;1R")
        return True

    quiet_at = []
    alive = pump(a.quiet * 3)
    for s in steps:
        if not alive:
            break
        quiet_at.append(len(out))
        os.write(fd, s)
        alive = pump(a.quiet)
    quiet_at.append(len(out))
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    with open(a.out, "wb") as f:
        f.write(out)
    with open(a.out + ".steps", "w") as f:
        f.write("".join("%d\n" % n for n in sorted(set(quiet_at))))


if __name__ == "__main__":
    main()

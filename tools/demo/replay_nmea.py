"""Replays an NMEA 0183 log as a receiver on a pseudo-terminal, for the demonstration and its tests.

Opens a pseudo-terminal, links its device at the given path (the serial port table of the profile names that
path) and writes the log epoch by epoch at the log's own time steps (an epoch: the sentences up to the next
change of the UTC time of GGA or RMC), looping from the start at the end. What the program writes to the
"receiver" is read and dropped. When no one reads, old epochs are not left queued for the next reader: a
queue longer than kStaleBytes is flushed before the next epoch goes out, so that a program opening the port
starts from the current position. SIGTERM and SIGINT end it in order: the link is removed, exit status 0.

Usage: replay_nmea.py <log.nmea> <link path> [--speed FACTOR] [--once]
"""
import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time
import tty

# Bytes waiting in the terminal's input queue beyond which no one is taken to be reading (a few epochs).
kStaleBytes = 2048
# Time steps of the log longer than this (seconds) are a gap, replayed as one second.
kMaxStep = 10.0


def epochs(path):
    """The log's epochs: (UTC seconds of day or None, bytes)."""
    out = []
    current, stamp = [], None
    with open(path, "rb") as f:
        for raw in f:
            line = raw.rstrip(b"\r\n")
            if not line.startswith(b"$"):
                continue
            fields = line.split(b",")
            kind = fields[0][3:6] if len(fields[0]) >= 6 else b""
            t = None
            if kind in (b"GGA", b"RMC") and len(fields) > 1 and len(fields[1]) >= 6:
                try:
                    hh, mm, ss = int(fields[1][0:2]), int(fields[1][2:4]), float(fields[1][4:])
                    t = hh * 3600 + mm * 60 + ss
                except ValueError:
                    t = None
            if t is not None and stamp is not None and t != stamp and current:
                out.append((stamp, b"".join(current)))
                current = []
            if t is not None:
                stamp = t
            current.append(line + b"\r\n")
    if current:
        out.append((stamp, b"".join(current)))
    return out


def step(a, b):
    if a is None or b is None:
        return 1.0
    d = b - a
    if d < 0:
        d += 86400.0  # past midnight
    return d if 0 < d <= kMaxStep else 1.0


class Stop(Exception):
    pass


def main():
    ap = argparse.ArgumentParser(description="Replays an NMEA log on a pseudo-terminal linked at a path.")
    ap.add_argument("log")
    ap.add_argument("link")
    ap.add_argument("--speed", type=float, default=1.0, help="time factor (2: twice as fast)")
    ap.add_argument("--once", action="store_true", help="play the log once, do not loop")
    args = ap.parse_args()
    if args.speed <= 0:
        ap.error("--speed must be positive")

    log = epochs(args.log)
    if not log:
        print("%s: no NMEA sentences" % args.log, file=sys.stderr)
        return 1
    if os.path.lexists(args.link) and not os.path.islink(args.link):
        print("%s exists and is not a link: left alone" % args.link, file=sys.stderr)
        return 1

    def on_signal(_signum, _frame):
        raise Stop()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)

    master, slave = pty.openpty()
    # A receiver's line: no echo, no line editing, no translation of what it sends.
    tty.setraw(slave)
    device = os.ttyname(slave)
    tmp = args.link + ".tmp%d" % os.getpid()
    os.symlink(device, tmp)
    os.replace(tmp, args.link)
    print("replaying %s on %s (linked at %s)" % (args.log, device, args.link), flush=True)
    try:
        start = time.monotonic()
        due = 0.0
        while True:
            for i, (stamp, data) in enumerate(log):
                # Read and drop what the program sends, until this epoch is due.
                while True:
                    wait = start + due - time.monotonic()
                    if wait <= 0:
                        break
                    ready, _, _ = select.select([master], [], [], wait)
                    if ready:
                        try:
                            os.read(master, 4096)
                        except OSError:
                            pass
                queued = struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0"))[0]
                if queued > kStaleBytes:
                    termios.tcflush(slave, termios.TCIFLUSH)
                os.write(master, data)
                nxt = log[i + 1][0] if i + 1 < len(log) else None
                due += step(stamp, nxt) / args.speed
            if args.once:
                break
    except Stop:
        pass
    finally:
        try:
            if os.path.islink(args.link) and os.readlink(args.link) == device:
                os.unlink(args.link)
        except OSError:
            pass
        os.close(master)
        os.close(slave)
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Replays an NMEA 0183 log as a receiver on a pseudo-terminal, for the demonstration and its tests.

Opens a pseudo-terminal, links its device at the given path (the serial port table of the profile names that
path) and writes the log epoch by epoch at the log's own time steps (an epoch: the sentences up to the next
change of the UTC time of GGA or RMC), looping from the start at the end. What the program writes to the
"receiver" is read and dropped. When no one reads, old epochs are not left queued for the next reader: a
queue longer than kStaleBytes is flushed before the next epoch goes out, so that a program opening the port
starts from the current position. SIGTERM and SIGINT end it in order: the link is removed, exit status 0.
SIGUSR1 holds the position: no epoch of the log goes out after the one being written, and one line tells the
time and position of the last epoch written ("held after the epoch of HH:MM:SS.ss at LAT LON", degrees; "held
before any epoch" when none was, and then nothing is sent). The receiver then stands there and goes on talking,
as a receiver does: that epoch is sent again at the log's pace with its times going on (the date too, past
midnight) and a speed of 0, so that the program keeps a live receiver at the held position; what the program
sends is still read and dropped. SIGUSR2 ends a standing
start: a log whose first epochs stand at one place (a car waiting for its route) goes on at once with the
first epoch that has moved ("started at the epoch of HH:MM:SS.ss").

Usage: replay_nmea.py <log.nmea> <link path> [--speed FACTOR] [--once]
"""
import argparse
import datetime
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


def position(data):
    """The (latitude, longitude) in degrees of an epoch's first GGA or RMC sentence with a position, or None."""
    for line in data.split(b"\r\n"):
        fields = line.split(b",")
        kind = fields[0][3:6] if len(fields[0]) >= 6 else b""
        at = {b"GGA": 2, b"RMC": 3}.get(kind)
        if at is None or len(fields) < at + 4:
            continue
        try:
            lat = float(fields[at][:2]) + float(fields[at][2:]) / 60.0
            lon = float(fields[at + 2][:3]) + float(fields[at + 2][3:]) / 60.0
        except ValueError:
            continue
        if fields[at + 1] == b"S":
            lat = -lat
        if fields[at + 3] == b"W":
            lon = -lon
        return lat, lon
    return None


def checksum(body):
    """The NMEA checksum of a sentence's body (the bytes between "$" and "*"), as two hex digits."""
    total = 0
    for c in body:
        total ^= c
    return b"%02X" % total


def restamp_time(field, stamp):
    """A sentence's hhmmss(.ss) field at the second of the day, with as many decimals as the field had."""
    decimals = len(field) - field.index(b".") - 1 if b"." in field else 0
    stamp %= 86400.0
    whole = "%02d%02d" % (int(stamp // 3600), int(stamp % 3600 // 60))
    seconds = stamp % 60
    if decimals:
        return (whole + "%0*.*f" % (decimals + 3, decimals, seconds)).encode()
    return (whole + "%02d" % int(seconds)).encode()


def restamp_date(field, days):
    """An RMC ddmmyy date field moved on by whole days (left alone when it is not a date)."""
    try:
        d = datetime.datetime.strptime(field.decode(), "%d%m%y") + datetime.timedelta(days=days)
    except ValueError:
        return field
    return d.strftime("%d%m%y").encode()


# Where the time, date and speeds stand in the sentences a held receiver sends again (field indices after
# the talker and kind): the time of day, the date, and the speed fields with the text that reads as standing.
kTimeField = {b"GGA": 1, b"RMC": 1, b"GLL": 5, b"ZDA": 1}
kDateField = {b"RMC": 9}
kSpeedFields = {b"RMC": ((7, b"0.00"),), b"VTG": ((5, b"0.00"), (7, b"0.00"))}


def held(data, stamp, days):
    """An epoch sent again by a receiver standing where it was: its times at the second of the day stamp (days
    past the epoch's own date; None leaves them), its speeds 0, the checksums made again; other sentences as
    they were."""
    out = []
    for line in data.split(b"\r\n"):
        if not line.startswith(b"$"):
            continue
        body = line[1:].split(b"*")[0]
        fields = body.split(b",")
        kind = fields[0][2:5] if len(fields[0]) >= 5 else b""
        at = kTimeField.get(kind)
        if at is not None and at < len(fields) and len(fields[at]) >= 6 and stamp is not None:
            fields[at] = restamp_time(fields[at], stamp)
        at = kDateField.get(kind)
        if at is not None and at < len(fields) and days:
            fields[at] = restamp_date(fields[at], days)
        for at, standing in kSpeedFields.get(kind, ()):
            if at < len(fields) and fields[at]:
                fields[at] = standing
        body = b",".join(fields)
        out.append(b"$" + body + b"*" + checksum(body) + b"\r\n")
    return b"".join(out)


def clock(stamp):
    if stamp is None:
        return "unknown time"
    stamp %= 86400.0
    return "%02d:%02d:%05.2f" % (int(stamp // 3600), int(stamp % 3600 // 60), stamp % 60)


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

    hold = []

    def on_hold(_signum, _frame):
        hold.append(True)

    go = []

    def on_go(_signum, _frame):
        go.append(True)

    # The standing start: the epochs before the first one away from the log's first position.
    first = position(log[0][1])
    moving = next((i for i, (_, data) in enumerate(log) if position(data) != first), len(log))

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    signal.signal(signal.SIGUSR1, on_hold)
    signal.signal(signal.SIGUSR2, on_go)

    master, slave = pty.openpty()
    # A receiver's line: no echo, no line editing, no translation of what it sends.
    tty.setraw(slave)
    device = os.ttyname(slave)
    tmp = args.link + ".tmp%d" % os.getpid()
    os.symlink(device, tmp)
    os.replace(tmp, args.link)
    print("replaying %s on %s (linked at %s)" % (args.log, device, args.link), flush=True)

    def drop_until(moment, standing=False, holding=False):
        """Reads and drops what the program sends until the moment (None: for ever), a hold (unless already
        holding) or, standing, a go."""
        while not (hold and moment is not None and not holding) and not (standing and go):
            wait = None if moment is None else moment - time.monotonic()
            if wait is not None and wait <= 0:
                break
            ready, _, _ = select.select([master], [], [], wait)
            if ready:
                try:
                    os.read(master, 4096)
                except OSError:
                    pass

    def send(data):
        queued = struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0"))[0]
        if queued > kStaleBytes:
            termios.tcflush(slave, termios.TCIFLUSH)
        os.write(master, data)

    last = None
    try:
        start = time.monotonic()
        due = 0.0
        started = False
        while True:
            for i, (stamp, data) in enumerate(log):
                standing = not started and i < moving
                if standing and go:
                    continue
                if not started:
                    started = i >= moving
                    if started and go:
                        # The drive goes on at once from the first epoch that has moved.
                        start, due = time.monotonic(), 0.0
                        print("started at the epoch of %s" % clock(stamp), flush=True)
                # Read and drop what the program sends, until this epoch is due.
                drop_until(start + due, standing=standing)
                if standing and go:
                    continue
                if hold:
                    if last is None or position(last[1]) is None:
                        print("held before any epoch", flush=True)
                        drop_until(None)
                    lat, lon = position(last[1])
                    print("held after the epoch of %s at %.7f %.7f" % (clock(last[0]), lat, lon), flush=True)
                    # The receiver stands at the last epoch's place and goes on talking at the log's pace: a
                    # receiver gone silent would read as lost.
                    stamp, data, pace = last
                    days = 0
                    while True:
                        drop_until(start + due, holding=True)
                        if stamp is not None:
                            days += int((stamp + pace) // 86400.0)
                            stamp = (stamp + pace) % 86400.0
                        send(held(data, stamp, days))
                        due += pace / args.speed
                send(data)
                nxt = log[i + 1][0] if i + 1 < len(log) else None
                last = (stamp, data, step(stamp, nxt))
                due += last[2] / args.speed
            started = True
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

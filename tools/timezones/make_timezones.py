#!/usr/bin/env python3
"""Writes the time-zone table "timezones.dat" from the system's tz database (/usr/share/zoneinfo).

Usage: make_timezones.py <output file> [zoneinfo folder]

Each zone of the list below becomes one record of 1580 bytes, in list order (record n = zone n; the
setting "TimeZoneID" names a record, 39 by default, which is Central European time, Madrid):

| offset | size | content                                                                    |
|--------|------|----------------------------------------------------------------------------|
| 0      | 512  | display name "(UTC+01:00) Madrid", UTF-16LE, zero-terminated               |
| 512    | 4    | int32: standard local time minus UTC, minutes                              |
| 516    | 512  | the tz identifier ("Europe/Madrid"), UTF-16LE, zero-terminated             |
| 1028   | 16   | start of standard time: 8 x uint16 (year 0, month, day of week, week of    |
|        |      | the month 1-5 with 5 = last, hour, minute, second, 0), on the summer clock |
| 1044   | 4    | 0                                                                          |
| 1048   | 512  | zeros                                                                      |
| 1560   | 16   | start of summer time, same form, on the standard clock                     |
| 1576   | 4    | int32: minutes added while summer time is in effect                        |

Zones without summer time have zeros in both transitions and in the summer minutes. The rule of each zone
is the one in force now: the POSIX TZ string at the end of its TZif file.
"""
import os
import re
import struct
import sys

RECORD = 1580

# West to east. Every rule here is expressible as month / week / weekday / hour of 0-23.
ZONES = [
    ("Etc/GMT+12", "International Date Line West"),
    ("Pacific/Pago_Pago", "Samoa"),
    ("Pacific/Honolulu", "Hawaii"),
    ("America/Anchorage", "Alaska"),
    ("America/Los_Angeles", "Pacific Time (US & Canada)"),
    ("America/Tijuana", "Tijuana, Baja California"),
    ("America/Denver", "Mountain Time (US & Canada)"),
    ("America/Phoenix", "Arizona"),
    ("America/Mazatlan", "Mazatlan"),
    ("America/Chicago", "Central Time (US & Canada)"),
    ("America/Mexico_City", "Mexico City"),
    ("America/Regina", "Saskatchewan"),
    ("America/Guatemala", "Central America"),
    ("America/New_York", "Eastern Time (US & Canada)"),
    ("America/Bogota", "Bogota, Lima, Quito"),
    ("America/Indiana/Indianapolis", "Indiana (East)"),
    ("America/Halifax", "Atlantic Time (Canada)"),
    ("America/Caracas", "Caracas"),
    ("America/La_Paz", "La Paz"),
    ("America/Manaus", "Manaus"),
    ("America/St_Johns", "Newfoundland"),
    ("America/Sao_Paulo", "Brasilia"),
    ("America/Argentina/Buenos_Aires", "Buenos Aires"),
    ("America/Cayenne", "Cayenne"),
    ("America/Montevideo", "Montevideo"),
    ("America/Noronha", "Fernando de Noronha"),
    ("Atlantic/South_Georgia", "South Georgia"),
    ("Atlantic/Azores", "Azores"),
    ("Atlantic/Cape_Verde", "Cape Verde Is."),
    ("Europe/London", "Edinburgh, London"),
    ("Atlantic/Reykjavik", "Monrovia, Reykjavik"),
    ("Europe/Lisbon", "Lisbon"),
    ("Atlantic/Canary", "Canary Islands"),
    ("Etc/UTC", "Coordinated Universal Time"),
    ("Europe/Berlin", "Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna"),
    ("Europe/Belgrade", "Belgrade, Bratislava, Budapest, Ljubljana, Prague"),
    ("Europe/Paris", "Brussels, Copenhagen, Paris"),
    ("Europe/Warsaw", "Sarajevo, Skopje, Warsaw, Zagreb"),
    ("Africa/Lagos", "West Central Africa"),
    ("Europe/Madrid", "Madrid"),
    ("Europe/Athens", "Athens, Bucharest"),
    ("Africa/Johannesburg", "Harare, Pretoria"),
    ("Europe/Helsinki", "Helsinki, Kyiv, Riga, Sofia, Tallinn, Vilnius"),
    ("Asia/Beirut", "Beirut"),
    ("Europe/Istanbul", "Istanbul"),
    ("Europe/Moscow", "Moscow, St. Petersburg"),
    ("Asia/Riyadh", "Kuwait, Riyadh"),
    ("Africa/Nairobi", "Nairobi"),
    ("Asia/Baghdad", "Baghdad"),
    ("Asia/Tehran", "Tehran"),
    ("Asia/Dubai", "Abu Dhabi, Muscat"),
    ("Asia/Baku", "Baku"),
    ("Asia/Tbilisi", "Tbilisi"),
    ("Asia/Yerevan", "Yerevan"),
    ("Asia/Kabul", "Kabul"),
    ("Asia/Yekaterinburg", "Ekaterinburg"),
    ("Asia/Karachi", "Islamabad, Karachi"),
    ("Asia/Tashkent", "Tashkent"),
    ("Asia/Kolkata", "Chennai, Kolkata, Mumbai, New Delhi"),
    ("Asia/Colombo", "Sri Jayawardenepura"),
    ("Asia/Kathmandu", "Kathmandu"),
    ("Asia/Almaty", "Astana"),
    ("Asia/Dhaka", "Dhaka"),
    ("Asia/Yangon", "Yangon (Rangoon)"),
    ("Asia/Bangkok", "Bangkok, Hanoi, Jakarta"),
    ("Asia/Krasnoyarsk", "Krasnoyarsk"),
    ("Asia/Shanghai", "Beijing, Chongqing, Hong Kong, Urumqi"),
    ("Asia/Singapore", "Kuala Lumpur, Singapore"),
    ("Australia/Perth", "Perth"),
    ("Asia/Taipei", "Taipei"),
    ("Asia/Tokyo", "Osaka, Sapporo, Tokyo"),
    ("Asia/Seoul", "Seoul"),
    ("Australia/Adelaide", "Adelaide"),
    ("Australia/Darwin", "Darwin"),
    ("Australia/Brisbane", "Brisbane"),
    ("Australia/Sydney", "Canberra, Melbourne, Sydney"),
    ("Pacific/Guam", "Guam, Port Moresby"),
    ("Australia/Hobart", "Hobart"),
    ("Asia/Vladivostok", "Vladivostok"),
    ("Pacific/Noumea", "Solomon Is., New Caledonia"),
    ("Pacific/Auckland", "Auckland, Wellington"),
    ("Pacific/Fiji", "Fiji"),
    ("Pacific/Tongatapu", "Nuku'alofa"),
]

DEFAULT_ZONE = 39  # the default of the setting "TimeZoneID"


def footer(path):
    """The POSIX TZ string at the end of a TZif file (version 2 and later)."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"TZif"):
        raise SystemExit(f"{path}: not a TZif file")
    end = data.rstrip(b"\n")
    nl = end.rfind(b"\n")
    if nl < 0 or data[4:5] == b"\0":
        raise SystemExit(f"{path}: no TZ string (version 1 file)")
    return end[nl + 1:].decode("ascii")


NAME = r"(?:<[^>]*>|[A-Za-z]+)"
OFFSET = r"[+-]?\d{1,3}(?::\d{2}){0,2}"


def seconds(text):
    """[+-]hh[:mm[:ss]] as seconds."""
    sign = -1 if text.startswith("-") else 1
    parts = [int(p) for p in text.lstrip("+-").split(":")]
    while len(parts) < 3:
        parts.append(0)
    return sign * (parts[0] * 3600 + parts[1] * 60 + parts[2])


def rule(text, zone):
    """Mm.w.d[/time] as (month, week, weekday, hour, minute, second)."""
    m = re.fullmatch(r"M(\d+)\.(\d)\.(\d)(?:/(" + OFFSET + r"))?", text)
    if not m:
        raise ValueError(f"{zone}: rule {text} is not of the month.week.day form")
    t = seconds(m.group(4)) if m.group(4) else 7200
    if t < 0 or t >= 86400:
        raise ValueError(f"{zone}: rule {text} has a time outside the day")
    return int(m.group(1)), int(m.group(2)), int(m.group(3)), t // 3600, t // 60 % 60, t % 60


def parse_tz(tz, zone):
    """(standard minutes east of UTC, summer extra minutes, summer start rule, standard start rule)."""
    m = re.fullmatch(r"(" + NAME + r")(" + OFFSET + r")(?:(" + NAME + r")(" + OFFSET + r")?,([^,]+),([^,]+))?", tz)
    if not m:
        raise SystemExit(f"{zone}: cannot read the TZ string {tz!r}")
    std = -seconds(m.group(2))
    if not m.group(3):
        return std // 60, 0, None, None
    dst = -seconds(m.group(4)) if m.group(4) else std + 3600
    try:
        return std // 60, (dst - std) // 60, rule(m.group(5), zone), rule(m.group(6), zone)
    except ValueError as e:
        # A newer tz database may give a zone a rule the record cannot hold: keep its standard time.
        print(f"warning: {e}; written without summer time", file=sys.stderr)
        return std // 60, 0, None, None


def utf16_field(text, size):
    raw = text.encode("utf-16-le")[: size - 2]
    return raw + b"\0" * (size - len(raw))


def transition(r):
    if r is None:
        return b"\0" * 16
    month, week, weekday, hour, minute, second = r
    return struct.pack("<8H", 0, month, weekday, week, hour, minute, second, 0)


def record(zone, label, zoneinfo):
    minutes, extra, start, end = parse_tz(footer(os.path.join(zoneinfo, zone)), zone)
    sign = "+" if minutes >= 0 else "-"
    name = f"(UTC{sign}{abs(minutes) // 60:02d}:{abs(minutes) % 60:02d}) {label}"
    out = utf16_field(name, 512)
    out += struct.pack("<i", minutes)
    out += utf16_field(zone, 512)
    out += transition(end)
    out += b"\0" * 4 + b"\0" * 512
    out += transition(start)
    out += struct.pack("<i", extra)
    assert len(out) == RECORD
    return out


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    zoneinfo = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/zoneinfo"
    assert ZONES[DEFAULT_ZONE][0] == "Europe/Madrid"
    data = b"".join(record(z, label, zoneinfo) for z, label in ZONES)
    tmp = sys.argv[1] + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, sys.argv[1])


if __name__ == "__main__":
    main()

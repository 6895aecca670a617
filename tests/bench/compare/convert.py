#!/usr/bin/env python3
"""Writes a Tallowin task file's tasks as a remind script and as a calcurse apts file, so the
three programs can be timed answering the same question: what falls in a month.

usage: convert.py TASKFILE OUT_FOLDER
The translation is as close as the other programs' rules allow: remind has every kind
(FROM/UNTIL with weekdays, Nth weekday as "Thu 8" and so on); calcurse has no weekday sets or
Nth weekdays, so those become daily and monthly items there.
"""
import datetime
import os
import struct
import sys

EPOCH = datetime.date(1899, 12, 30)
DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]


def day(n):
    return EPOCH + datetime.timedelta(days=n)


def main():
    data = open(sys.argv[1], "rb").read()
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    rem, apts = [], []
    for at in range(0, len(data) - 439, 440):
        rid, = struct.unpack_from("<i", data, at)
        name = data[at + 4:at + 37].split(b"\0")[0].decode("cp1252")
        start, end = struct.unpack_from("<ii", data, at + 40)
        kind, weekdays, ordinal, weekday = struct.unpack_from("<bBbb", data, at + 48)
        s, e = day(start), day(end)
        rng = f"FROM {s.isoformat()} UNTIL {e.isoformat()}"
        us, ue = s.strftime("%m/%d/%Y"), e.strftime("%m/%d/%Y")
        if kind == 0:
            rem.append(f"REM {s.isoformat()} MSG {name}")
            apts.append(f"{us} [1] {name}")
        elif kind == 1:
            days = " ".join(DAYS[i] for i in range(7) if weekdays >> i & 1)
            if days:
                rem.append(f"REM {days} {rng} MSG {name}")
            apts.append(f"{us} [1] {{1D -> {ue}}} {name}")
        elif kind == 2:
            rem.append(f"REM {DAYS[(s.isoweekday()) % 7]} {rng} MSG {name}")
            apts.append(f"{us} [1] {{1W -> {ue}}} {name}")
        elif kind == 3:
            rem.append(f"REM {s.day} {rng} MSG {name}")
            apts.append(f"{us} [1] {{1M -> {ue}}} {name}")
        elif kind == 4:
            rem.append(f"REM {DAYS[weekday - 1]} {(ordinal - 1) * 7 + 1} {rng} MSG {name}")
            apts.append(f"{us} [1] {{1M -> {ue}}} {name}")
        elif kind == 5:
            rem.append(f"REM {s.strftime('%b')} {s.day} {rng} MSG {name}")
            apts.append(f"{us} [1] {{1Y -> {ue}}} {name}")
    open(os.path.join(out, "tasks.rem"), "w").write("\n".join(rem) + "\n")
    cal = os.path.join(out, "calcurse")
    os.makedirs(cal, exist_ok=True)
    open(os.path.join(cal, "apts"), "w").write("\n".join(apts) + "\n")
    open(os.path.join(cal, "todo"), "w").write("")


main()

#!/usr/bin/env python3
"""Writes the seed corpora fuzz/corpus/<target>/seed-* from the sample boards under examples/ and
from the kinds of file the tests build: caller logs, activity logs, user files, exclusion files and
daily databases of 22 December 2026, the day the targets' clock tells; display files, the three
programs' command lines, numbers as the logs write them, and days of the calendar. The targets that take their
input through FuzzedDataProvider get it laid out the way they consume it (strings from the front,
numbers from the back). Regression cases (regression-*) are kept by hand. Usage: make_seeds.py"""

import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
EXAMPLES = ROOT / "examples"


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"seed-{name}").write_bytes(data)


class Provider:
    """Lays out bytes for FuzzedDataProvider: front pieces in order, back pieces in order."""

    def __init__(self):
        self.front = b""
        self.back = b""

    def string(self, text):  # ConsumeRandomLengthString: "\\" doubled, "\\" + other ends it
        self.front += text.replace(b"\\", b"\\\\") + b"\\x"

    def raw(self, data):  # ConsumeBytesAsString(len(data))
        self.front += data

    def integer(self, value, nbytes=1):  # ConsumeIntegralInRange over a range of nbytes bytes
        # Taken from the end, most significant byte first.
        self.back = bytes((value >> (8 * i)) & 0xFF for i in range(nbytes)) + self.back

    def rest(self, data):  # ConsumeRemainingBytesAsString
        self.front += data

    def bytes(self):
        return self.front + self.back


def pcboard_line(text):
    return text.encode("cp437")[:62].ljust(62, b" ") + b"\r\n"


def caller_log(lines):
    return b"".join(pcboard_line(line) for line in lines)


JOHN_DOE_CALL = [
    "12-22-26 (13:10)  MARY ROE (9600) (Q) TULSA, OK",
    "(D) EARLIER.ZIP",
    "MINUTES USED: 40",
    "*" * 62,
    "12-22-26 (14:02)  JOHN DOE (2400) (Q) DALLAS, TX",
    "(U) NEWFILE.ZIP",
    "12-22-26 (14:47) Logoff",
    "CARRIER LOST",
    "(D) SOMEFILE.ZIP",
    "MINUTES USED: 12",
    "*" * 62,
]


def activity_log(lines):
    return b"".join(line.encode("cp437") + b"\r\n" for line in lines)


WILDCAT_CALL = [
    "13:58 Mary Roe             Logoff: 12 min",
    "14:05 John Doe [2] - Dallas, TX at 2400 on 12/22/26",
    "   * COMMENT",
    "* FILE [1] DOWNLOADED",
    "* X LINE MESSAGE",
    "14:31 ABCDEF DROPPING CARRIER: 26 min",
]


# A call past midnight, a call in the log's first line, and a closing line with no call before it.
WILDCAT_PAST_MIDNIGHT = [
    "23:50 Night Owl [4] - Reno, NV at 14400 on 12/21/26",
    "   * COMMENT to the sysop",
    "00:20 NODE 1 Logged off normally: 30 min",
]
WILDCAT_CLOSING_ALONE = WILDCAT_CALL + ["15:02 NODE 1 DROPPING CARRIER: 0 min"]

# Names that agree in 21 characters, a new user, transfers that failed beside one that arrived.
PCBOARD_TRANSFERS = [
    "*" * 62,
    "12-22-26 (10:02)  CHRISTOPHER MONTGOMERY JR (28800) (Q) *DENVER",
    "(D) TELIX322.ZIP  Aborted using Z (B)  T/E=1  CPS=0",
    "(U) HISCORE.TXT  aborted using Y (B)  T/E=3  CPS=0",
    "(D) QMODEM5.ZIP  Completed using Z (B)  T/E=0  CPS=2301",
    "12-22-26 (10:30) Caller logged off",
    "MINUTES USED: 28",
    "*" * 62,
]


def user_record(name, city):
    # Bytes 22-25 hold the rest of a longer name, as the board writes it; of a shorter one,
    # bytes that are no blanks.
    rest = name.encode("cp437")[21:25].ljust(4, b" ") if len(name) > 21 else b"\x02\x03\x04\x05"
    record = name.encode("cp437")[:21].ljust(21, b" ") + rest
    record += city.encode("cp437")[:24].ljust(24, b" ")
    return record.ljust(400, b"\x01")


def caller_record(name, frm, time, baud, calls, minutes, messages=0, uploads=0, downloads=0,
                  dropped=0, new=0):
    text = lambda s, w: s.encode("cp437")[:w].ljust(w, b" ")
    return (text(name, 21) + text(frm, 21) + text(time, 5) + struct.pack("<i", baud) +
            struct.pack("<7h", calls, minutes, messages, uploads, downloads, dropped, new))


def header(date):
    return b"\x1a" + date.encode() + b" " * 10 + b" " * 21 + b" " * 5 + bytes(18)


TODAY = header("12-22-2026")
DAY_OF_CALLERS = TODAY + caller_record("John Smith", "Springfield, IL", "0915", 115200, 1, 47,
                                       3, 0, 4, 1) + caller_record(
    "Mary Jones", "Portland, OR", "14:32", 9600, 2, 25, 0, 2, 0, 0, 1)


def main():
    pcboard = (EXAMPLES / "pcboard" / "CALLER").read_bytes()
    wildcat = [(EXAMPLES / "wildcat" / f"ACTIVITY.00{n}").read_bytes() for n in (1, 2)]

    # The configuration reader.
    write("config", "pcboard", (EXAMPLES / "pcboard" / "TALLYDAY.CFG").read_bytes())
    write("config", "wildcat", (EXAMPLES / "wildcat" / "TALLYDAY.CFG").read_bytes())
    write("config", "fourteen-lines", b"\r\n".join([b"line"] * 14))
    write("config", "lf-line-ends", b"\n".join([b"line"] * 15))

    # The analysers, on the log's bytes.
    write("pcboard_log", "sample-board", pcboard)
    write("pcboard_log", "john-doe", caller_log(JOHN_DOE_CALL))
    write("pcboard_log", "node-number", caller_log(
        ["*" * 62, "12-22-26 (14:02) (3) JANE ROE (14400) (Q) *TULSA, OK", "MINUTES USED: 3"]))
    write("wildcat_log", "node-1", wildcat[0])
    write("wildcat_log", "node-2", wildcat[1])
    write("wildcat_log", "john-doe", activity_log(WILDCAT_CALL))
    write("wildcat_log", "past-midnight", activity_log(["Board up"] + WILDCAT_PAST_MIDNIGHT))
    write("wildcat_log", "first-line-opens", activity_log(WILDCAT_CALL[1:]))
    write("pcboard_log", "transfers-and-long-name", caller_log(PCBOARD_TRANSFERS))

    # The exclusion file.
    for name, data in [("sample", (EXAMPLES / "pcboard" / "TALLYDAY.USR").read_bytes()),
                       ("two-names", b"JOHN DOE, JANE ROE\r\n"),
                       ("quoted", b'  "DOE, JOHN" rest\r\n'),
                       ("end-of-file-mark", b"\x1a"),
                       ("blanks-around", b" \t JOHN DOE   \r\nNEXT"),
                       # Past the 64 KiB read first; the fuzzer cuts it at -max_len, the coverage
                       # run reads it whole.
                       ("item-past-the-first-read", b" " * (100 * 1024) + b"JOHN DOE\r\n")]:
        write("exclusion", name, data)

    # The user file: a name, then the file.
    users = (EXAMPLES / "pcboard" / "USERS").read_bytes()
    for name in ("DAN KELLER", "john doe", ""):
        p = Provider()
        p.string(name.encode())
        p.rest(users + user_record("JOHN DOE", "Dallas, TX"))
        write("pcboard_users", name.replace(" ", "-").lower() or "no-name", p.bytes())
    p = Provider()
    p.string(b"Christopher Montgomery Jr")
    p.rest(user_record("CHRISTOPHER MONTGOMERY SR", "Denver, CO") +
           user_record("CHRISTOPHER MONTGOMERY JR", "Boulder, CO"))
    write("pcboard_users", "long-name", p.bytes())

    # The merge: the session's fields, then an existing file of today.
    for name, time, existing in [("John Smith", "1500", DAY_OF_CALLERS),
                                 ("MARY JONES", "14:32", DAY_OF_CALLERS),
                                 ("New Caller", "0700", DAY_OF_CALLERS + b"partial")]:
        p = Provider()
        p.string(name.encode())
        p.string(b"Dallas, TX")
        p.string(time.encode())
        p.integer(2400, 4)  # baud
        for _ in range(6):  # minutes, messages, uploads, downloads, carrierDropped, newUser
            p.integer(0)  # the small-number choice
            p.integer(1)
        p.integer(1)  # sessionFound
        p.integer(0)  # notToday
        p.integer(1)  # the file exists
        p.integer(1)  # today's header, then raw records
        p.string(existing[65:])
        write("daily_database", name.replace(" ", "-").lower(), p.bytes())

    # The bulletin: board, /TIME, greeting, title, date line, colour choices, records.
    for wildcat_board, time_mode in [(0, 0), (1, 1)]:
        p = Provider()
        p.integer(wildcat_board)
        p.integer(time_mode)
        p.integer(1)  # not the greeting
        p.string(b"The Lantern Room BBS  -  Columbus, Ohio")
        p.string(b"Tuesday, December 22nd, 2026")
        p.raw(bytes([1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2]))
        p.rest(DAY_OF_CALLERS[65:])
        write("bulletin", f"{'wildcat' if wildcat_board else 'pcboard'}-{time_mode}", p.bytes())

    # The history: days kept, a block torn by a crash, damage between days.
    def block(date, records):
        head = bytearray(header(date))
        head[51:53] = struct.pack("<h", len(records))
        return bytes(head) + b"".join(records)

    dec19 = block("12-19-2026", [DAY_OF_CALLERS[65:130], DAY_OF_CALLERS[130:]])
    dec20 = block("12-20-2026", [DAY_OF_CALLERS[65:130]])
    dec21 = block("12-21-2026", [DAY_OF_CALLERS[130:]])
    for name, data in [("two-days", dec19 + dec20),
                       ("day-kept-already", dec20 + dec21),
                       ("torn-last-block", dec19 + dec20[:100]),
                       ("damage-between-days", dec19 + b"not a day, " * 7 + dec20),
                       ("count-into-the-next-day", block("12-19-2026", [b"x" * 65] * 3)[:130] +
                        dec20)]:
        write("history", name, data)

    # TALLYDAY.POS: two nodes' logs, the first moved by the last run (from a position, and from
    # none), and a file whose writer moved no log.
    def positions(logs, was):
        lines = [b"TallyDay positions 1", b"database 0123456789abcdef from fedcba9876543210"]
        for i, (end, check, path) in enumerate(logs):
            lines.append(b"log %d %s %s" % (end, check.hex().encode(), path))
            if i == 0 and was is not None:
                lines.append(b"was none" if was == () else b"was %d %s" % (was[0], was[1].hex().encode()))
        return b"".join(line + b"\r\n" for line in lines)

    node1 = (len(pcboard), pcboard[-256:], b"C:\\PCB\\MAIN\\CALLER1")
    node2 = (704, pcboard[704 - 256:704], b"/SRV/BBS/PCB/CALLER2")
    write("positions", "moved", positions([node1, node2], (640, pcboard[640 - 256:640])))
    write("positions", "first-run", positions([node2], ()))
    write("positions", "none-moved", positions([node2, node1], None))

    # Whole runs: the sample boards' logs after each of their calls, and the John Doe calls.
    def run_seed(name, board_type, time_switch, log, database=None):
        p = Provider()
        p.string(b"The Lantern Room BBS")
        p.raw(bytes([1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2]))
        p.integer(board_type)
        p.integer(time_switch)
        p.string(b"DAN KELLER")
        p.string(users)
        p.integer(1 if database is not None else 0)
        if database is not None:
            p.integer(1)  # today's header first
            p.string(database[65:])
        p.rest(log)
        write("run", name, p.bytes())

    ends = [i + 64 for i in range(0, len(pcboard), 64) if pcboard[i:i + 1] == b"*"]
    for n, end in enumerate(ends):
        run_seed(f"pcboard-call-{n + 1}", 0, n % 2, pcboard[:end], DAY_OF_CALLERS if n else None)
    run_seed("pcboard-john-doe", 0, 0, caller_log(JOHN_DOE_CALL), DAY_OF_CALLERS)
    run_seed("wildcat-node-1", 1, 0, wildcat[0], DAY_OF_CALLERS)
    run_seed("wildcat-node-2", 4, 1, wildcat[1])
    run_seed("wildcat-john-doe", 1, 1, activity_log(WILDCAT_CALL))
    run_seed("wildcat-past-midnight", 1, 0, activity_log(["Board up"] + WILDCAT_PAST_MIDNIGHT),
             DAY_OF_CALLERS)
    run_seed("wildcat-closing-line-alone", 1, 0, activity_log(WILDCAT_CLOSING_ALONE),
             DAY_OF_CALLERS)
    run_seed("pcboard-transfers", 0, 0, caller_log(PCBOARD_TRANSFERS), DAY_OF_CALLERS)

    view_seeds()
    command_line_seeds()
    number_seeds()
    date_seeds()
    day_change_seeds()
    call_end_seeds(pcboard, wildcat)
    report_seeds()


def display_file(code, lines, pause):
    """A small bulletin in the board's colour codes: `code(attribute)` writes one."""
    box = [code("08") + "\xDA" + "\xC4" * 20 + "\xBF",
           code("08") + "\xB3" + code("1F") + " Who Called Today   " + code("08") + "\xB3"]
    box += [code("08") + "\xB3" + code("0E") + line.ljust(20)[:20] + code("08") + "\xB3"
            for line in lines]
    box += [code("08") + "\xC0" + "\xC4" * 20 + "\xD9", pause]
    return ("@CLS@\r\n" + "\r\n".join(box) + "\r\n").encode("latin-1")


def view_seeds():
    """tallyday-view: the code set choice (detected, PCBoard, Wildcat), the file's name, the file."""
    pcboard = lambda attribute: "@X" + attribute
    wildcat = lambda attribute: "@" + attribute + "@"
    files = [
        ("pcboard-bulletin", 0, "WHOTODAY.BBS",
         display_file(pcboard, ["John Doe  Dallas", "Mary Roe  Tulsa"], "@MORE@")),
        ("wildcat-bulletin", 0, "WHOTODAY.BBS",
         display_file(wildcat, ["Jane Roe  Salem"], "@PAUSE@")),
        ("markup-in-the-text", 1, "<b>&amp;.txt",
         b"@X1F<script>alert('x')</script> & \"quotes\"\r\n@X8C\xB3 Tom & Jerry \xB3\r\n"),
        ("control-bytes", 2, "CTRL",
         b"@0A@\x00\x01\x07\x08\x1b[31m\x7f\xff@CLS@\x1b]0;t\x07\rline\r\nnext\n\x1aafter"),
        ("codes-split-by-cr", 2, "SPLIT", b"@C\rLS@ @0\rF@x @MO\rRE@ @X\r0F"),
        ("clears-and-pauses", 1, "SCREENS",
         b"@CLS@@CLS@first\r\n@MORE@@CLS@@X4Esecond@PAUSE@\r\n@CLS@"),
    ]
    for name, choice, file_name, data in files:
        p = Provider()
        p.integer(choice)
        p.string(file_name.encode("latin-1"))
        p.rest(data)
        write("view", name, p.bytes())


def command_line_seeds():
    """The three command lines: 0 and tallyday's tail, 1 or 2 and arguments split at NUL."""
    run = ["C:\\PCB\\TALLYDAY C:\\PCB\\MAIN\\CALLER", "HOME ACTIVITY.1 /TIME", "HOME /TIME",
           "ONEWORD", "   HOME LOG\rrest", "home log/time"]
    view = [["--html", "-o", "out.html", "WHOTODAY"], ["--pcboard", "--wildcat", "F"], ["--help"],
            ["-"], ["--ansi", "--", "-o"], ["A", "B"], ["-o"], ["--colour", "F"]]
    report = [["HOME", "top", "10", "--days", "7"], ["HOME", "day", "2026-12-01", "--time"],
              ["HOME", "day", "12-31-2026"], ["HOME", "json", "extra"], ["-o", "OUT", "HOME", "json"],
              ["HOME", "top", "0"], ["HOME", "yesterday"], ["--help"], ["--", "-HOME", "json"],
              ["HOME", "top", "3", "--by"], ["HOME", "top", "3", "--by", "Uploads"],
              ["HOME", "top", "5", "--by", "downloads", "--days", "7"],
              ["HOME", "chart", "--days", "367"]]
    for n, tail in enumerate(run):
        write("command_lines", f"run-{n}", b"\x00" + tail.encode("latin-1"))
    for n, args in enumerate(view):
        write("command_lines", f"view-{n}", b"\x01" + b"\x00".join(a.encode() for a in args))
    for n, args in enumerate(report):
        write("command_lines", f"report-{n}", b"\x02" + b"\x00".join(a.encode() for a in args))


def number_seeds():
    for n, text in enumerate([b"14 400", b"33600/ARQ", b"  -2.5E-3", b"1D3", b"&H1F", b"&o17",
                              b"12\r3", b".5e+2x", b"(2400)", b"&H" + b"F" * 20]):
        write("number_text", f"number-{n}", text)


def date_seeds():
    """A date text of the files or the command line, then a day: year, month and day."""
    for name, text, (year, month, day) in [("leap-day", b"02-29-2028", (2028, 2, 29)),
                                           ("the-11th", b"2026-12-22", (1994, 3, 11)),
                                           ("longest-line", b"09-31-1994", (1994, 9, 28)),
                                           ("first-day", b"0001-01-01", (1, 1, 1)),
                                           ("last-day", b"12-31-9999", (9999, 12, 31))]:
        p = Provider()
        p.string(text)
        p.integer(year - 1, 2)
        p.integer(month - 1)
        p.integer(day - 1)
        write("date_line", name, p.bytes())


def day_change_seeds():
    """A day change: the history's and the waiting file's shapes (missing, a folder, bytes), the
    operation that fails (0: none) and its code, the history's bytes, the waiting file's."""
    def block(date, records):
        head = bytearray(header(date))
        head[51:53] = struct.pack("<h", len(records))
        return bytes(head) + b"".join(records)

    john, mary = DAY_OF_CALLERS[65:130], DAY_OF_CALLERS[130:]
    dec19, dec20 = block("12-19-2026", [john, mary]), block("12-20-2026", [mary])
    for name, shapes, fail, history, waiting in [
            ("history-takes-the-day", (2, 0), 0, dec19, b""),
            ("waiting-days-go-first", (2, 2), 0, dec19, dec20),
            ("history-refuses", (2, 2), 2, dec19, dec20),
            ("history-is-a-folder", (1, 0), 0, b"", b""),
            ("both-refuse", (2, 2), 5, dec19, b""),
            ("torn-history", (2, 2), 0, dec19 + dec20[:100], b"damage" + dec20),
            ("no-history", (0, 2), 0, b"", dec20),
            # After the target's 2.6 MB of whole days ("%": an eighth of the inputs), one of them
            # waiting too: found far back, it is not kept again.
            ("long-history-holds-a-waiting-day", (2, 2), 0, b"%",
             block("03-15-2008", [caller_record("CALLER %d" % n, "", "", 0, 1, 26)
                                  for n in range(20)]) + dec20)]:
        p = Provider()
        p.integer(shapes[0])
        p.integer(shapes[1])
        p.integer(fail)
        p.integer(0)  # the code: a full disk
        p.string(history)
        p.rest(waiting)
        write("day_change", name, p.bytes())


def call_end_seeds(pcboard, wildcat):
    """Where the calls of a log end: the board (0 PCBoard, 1 Wildcat), whether the bytes start a
    line, the position they start at (6 bytes), the bytes."""
    for name, board, starts, start, data in [
            ("pcboard-sample", 0, 1, 0, pcboard),
            ("pcboard-from-the-second-call", 0, 1, 640, pcboard[640:]),
            ("pcboard-john-doe", 0, 1, 0, caller_log(JOHN_DOE_CALL)),
            ("wildcat-node-1", 1, 1, 0, wildcat[0]),
            ("wildcat-in-a-line", 1, 0, 7, wildcat[1][7:]),
            ("wildcat-john-doe", 1, 1, 0, activity_log(WILDCAT_CALL))]:
        p = Provider()
        p.integer(board)
        p.integer(starts)
        p.integer(start, 6)
        p.rest(data)
        write("call_ends", name, p.bytes())


def in_range(p, value, low, high):
    """ConsumeIntegralInRange(low, high) giving `value`: as many bytes as the range needs."""
    p.integer(value - low, (max(high - low, 0).bit_length() + 7) // 8)


class ReportInput:
    """fuzz_report's input, laid out in the order the target reads it."""
    NAMES = 16  # the target's pool of names, of places (7) and of speeds (8)

    def __init__(self):
        self.p = Provider()

    def command(self, kind, day=0, iso=1, time=0, count=1, measure=5, days=None, wide_days=False):
        """kind: 0 yesterday, 1 day (days before today), 2 top, 3 chart, 4 json; measure 5: none."""
        p = self.p
        in_range(p, kind, 0, 4)
        if kind == 0:
            p.integer(time)
        elif kind == 1:
            in_range(p, 7 if day > 40 else 0, 0, 7)
            in_range(p, day, -2, 800 if day > 40 else 40)
            p.integer(iso)
            p.integer(time)
        if kind == 2:
            in_range(p, 0, 0, 7)
            in_range(p, count, 1, 12)
            in_range(p, measure, 0, 5)
        if kind >= 2:
            in_range(p, 0 if days is None else 1, 0, 3)
            if days is not None:
                in_range(p, 7 if wide_days else 0, 0, 7)
                in_range(p, days, 1, (366 if kind == 3 else 99999) if wide_days else 45)

    def run(self, output=0, fault=0, operation=0, room=0, code=0, refuse_maps=0):
        """output: 0 standard output, 1 a new file, 2 over an old one, 3 a folder, 4 in place,
        5 a folder that takes no new file; fault: 0 none, 1 an operation (its number), 2 the -o
        file's writes, 3 standard output of `room` bytes; code: 0 disk error, 1 permission
        denied, 2 path not found, 3 disk full."""
        p = self.p
        in_range(p, output, 0, 5)
        in_range(p, fault, 0, 3)
        p.integer(operation, 2)
        p.integer(room, 2)
        in_range(p, code, 0, 3)
        p.integer(refuse_maps)

    def config(self, shape=0, wildcat=0, title=b"The Lantern Room BBS", raw=b""):
        """shape: 0 board codes, 1 missing, 2 a folder, 3 any bytes."""
        p = self.p
        in_range(p, shape, 0, 3)
        if shape == 0:
            p.integer(wildcat)
            p.raw(bytes([1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2]))
            p.string(title)
        elif shape == 3:
            p.string(raw)

    def record(self, day_kind):
        """A caller as a run writes one: (name, place, speed, calls, minutes, messages, uploads,
        downloads, carrier, new user); or ("raw", 65 bytes), ("named", name, 44 bytes),
        ("header", days after the block's, callers)."""
        p = self.p
        if day_kind[0] == "raw":
            in_range(p, 6, 0, 7)
            p.raw(day_kind[1])
        elif day_kind[0] == "named":
            in_range(p, 4, 0, 7)
            in_range(p, day_kind[1], 0, self.NAMES - 1)
            p.raw(day_kind[2])
        elif day_kind[0] == "header":
            in_range(p, 7, 0, 7)
            in_range(p, day_kind[1], -5, 5)
            in_range(p, day_kind[2], 1, 4)
        else:
            name, place, speed, calls, minutes, messages, uploads, downloads, carrier, new = day_kind
            in_range(p, 0, 0, 7)
            in_range(p, 14 * 60 + 32, 0, 1439)
            p.integer(1)  # 14:32
            in_range(p, name, 0, self.NAMES - 1)
            in_range(p, place, 0, 6)
            in_range(p, speed, 0, 7)
            for value, high in [(calls, 6), (minutes, 240), (messages, 9), (uploads, 9),
                                (downloads, 9), (carrier, 2), (new, 1)]:
                in_range(p, value, 0, high)

    def database(self, shape=0, date=0, days_ago=0, raw_date=b"", callers=(), tail=b""):
        """shape: 0 bytes, 1 missing, 2 a folder; date: 0 yesterday, 1 today, 2 days_ago, 3 raw."""
        p = self.p
        in_range(p, shape, 0, 2)
        if shape != 0:
            return
        in_range(p, date, 0, 3)
        if date == 2:
            in_range(p, days_ago, -3, 60)
        elif date == 3:
            p.raw(raw_date)
        in_range(p, len(callers), 0, 8)
        for caller in callers:
            self.record(caller)
        in_range(p, len(tail), 0, 70)
        p.raw(tail)

    def blocks(self, choice=0, pieces=(), days_ago=10, whole_days=0, after=0, raw=b""):
        """A file of blocks. choice: 0 pieces, 1 missing, 2 a folder, 3 any bytes; whole_days: 12
        some whole days (278 KB), 15 many (2.6 MB), up to the day before the pieces' first, before
        them or after them. A piece is
        ("block", step, callers), ("torn", step, callers, more counted, cut bytes),
        ("cut", step, callers, bytes of its header) or ("damage", bytes)."""
        p = self.p
        in_range(p, choice, 0, 3)
        if whole_days is not None:
            in_range(p, whole_days, 0, 15)
            p.integer(after)
        if choice == 3:
            p.string(raw)
        if choice != 0:
            return
        in_range(p, days_ago, 0, 70)
        in_range(p, len(pieces), 0, 10)
        for piece in pieces:
            if piece[0] == "damage":
                in_range(p, 6, 0, 7)
                p.string(piece[1])
                continue
            kind = {"block": 0, "torn": 5, "cut": 7}[piece[0]]
            in_range(p, kind, 0, 7)
            in_range(p, piece[1], -1, 4)
            callers = piece[2]
            in_range(p, len(callers) if kind != 7 else callers, 1, 5)
            if kind == 7:
                in_range(p, piece[3], 1, 64)
                continue
            if kind == 5:
                in_range(p, piece[3], 1, 3)
            for caller in callers:
                self.record(caller)
            if kind == 5:
                in_range(p, len(piece[4]), 0, 64)
                p.raw(piece[4])

    def waiting(self, **blocks):
        self.blocks(whole_days=None, **blocks)

    def bytes(self):
        return self.p.bytes()


def report_seeds():
    """tallyday-report: a command, its output and a failure, then TALLYDAY.CFG, TALLYDAY.DAT,
    TALLYDAY.HST and TALLYDAY.HSP."""
    john = (0, 0, 3, 1, 41, 2, 0, 3, 0, 0)       # John Doe of Dallas at 9600
    john_upper = (1, 1, 4, 2, 12, 0, 1, 0, 1, 0)  # JOHN DOE, the same caller
    mary = (3, 3, 1, 1, 31, 0, 0, 1, 0, 1)
    long_jr = (4, 4, 5, 1, 9, 1, 0, 0, 0, 0)      # Christopher Montgomery Jr: the same as Sr
    long_sr = (5, 0, 2, 2, 7, 1, 0, 0, 2, 0)
    uber = (6, 5, 0, 3, 60, 9, 9, 9, 1, 1)        # and its upper case, 7
    markup = (12, 6, 7, 1, 5, 0, 0, 0, 0, 0)      # <b>Tom & "Jerry"</b>, a city of control bytes
    sneaky = (9, 3, 6, 6, 240, 9, 9, 9, 2, 1)
    week = [("block", 1, [john, mary]), ("block", 1, [john_upper, long_jr]),
            ("block", 2, [long_sr, uber, (7, 2, 1, 1, 3, 0, 0, 0, 0, 0)]),
            ("block", 1, [markup, sneaky]), ("block", 3, [mary])]
    damaged = [("block", 1, [john]), ("damage", b"not a day, " * 4),
               ("block", 2, [mary, ("header", 1, 2)]), ("block", 0, [john_upper]),
               ("torn", 1, [mary, uber], 2, b"half a record")]

    def seed(name, command, run, config, database, history, waiting):
        r = ReportInput()
        r.command(**command)
        r.run(**run)
        r.config(**config)
        r.database(**database)
        r.blocks(**history)
        r.waiting(**waiting)
        write("report", name, r.bytes())

    yesterday = dict(date=0, callers=[john, mary, markup])
    seed("yesterday", dict(kind=0), {}, {}, yesterday, dict(pieces=week), dict(choice=1))
    seed("day-with-damage", dict(kind=1, day=5, iso=0, time=1), {}, dict(wildcat=1),
         dict(date=1, callers=[sneaky]), dict(pieces=damaged, days_ago=8),
         dict(pieces=[("block", 2, [mary])], days_ago=4))
    seed("day-before-the-history", dict(kind=1, day=40), {}, {}, dict(shape=1),
         dict(pieces=week), dict(choice=1))
    seed("day-far-back-in-a-long-history", dict(kind=1, day=200), dict(fault=1, operation=9), {},
         dict(shape=1), dict(pieces=week, whole_days=12), dict(choice=1))
    seed("day-after-today", dict(kind=1, day=-1), {}, {}, dict(shape=1), dict(choice=1),
         dict(choice=1))
    seed("top-by-minutes", dict(kind=2, count=5, measure=1, days=7), {}, {}, yesterday,
         dict(pieces=week), dict(choice=1))
    seed("top-of-a-year", dict(kind=2, count=3, measure=4, days=365, wide_days=True),
         dict(output=2), dict(wildcat=1), dict(date=1, callers=[uber, long_jr]),
         dict(pieces=week, whole_days=12), dict(pieces=[("block", 1, [john, markup])]))
    seed("top-of-a-long-history", dict(kind=2, count=4, days=150, wide_days=True), {}, {},
         yesterday, dict(pieces=damaged, whole_days=13), dict(choice=1))
    seed("top-nobody-uploaded", dict(kind=2, count=10, measure=3), {}, {},
         dict(date=1, callers=[john]), dict(choice=1), dict(choice=1))
    seed("chart", dict(kind=3, days=10), {}, {}, yesterday, dict(pieces=week, whole_days=12),
         dict(choice=1))
    seed("chart-of-366-days", dict(kind=3, days=366, wide_days=True), dict(output=4),
         dict(wildcat=1), dict(date=2, days_ago=3, callers=[sneaky, uber]),
         dict(pieces=damaged, days_ago=60), dict(pieces=week, days_ago=30))
    seed("chart-any-config", dict(kind=3), {},
         dict(shape=3, raw=b"Title\r\nPCBOARD\r\n" + b"@X0F\r\n" * 13), yesterday,
         dict(pieces=week), dict(choice=1))
    seed("json", dict(kind=4), {}, dict(shape=1), dict(date=3, raw_date=b"12-21-2026",
                                                       callers=[markup, ("raw", bytes(range(65)))],
                                                       tail=b"part"),
         dict(pieces=damaged), dict(pieces=week, days_ago=20))
    seed("json-of-days-out-of-order", dict(kind=4, days=30), dict(output=1), {},
         dict(shape=1), dict(pieces=week, whole_days=15, after=1), dict(choice=3, raw=b"\x1a"))
    seed("json-standard-output-full", dict(kind=4), dict(fault=3, room=300), {}, yesterday,
         dict(pieces=week), dict(choice=1))
    seed("json-history-read-fails", dict(kind=4), dict(output=2, fault=1, operation=5), {},
         yesterday, dict(pieces=week, whole_days=12), dict(choice=1))
    seed("top-output-write-fails", dict(kind=2, count=2), dict(output=2, fault=2, code=3), {},
         yesterday, dict(pieces=week), dict(choice=1))
    seed("yesterday-no-home", dict(kind=0), dict(fault=1, code=2), {}, yesterday,
         dict(choice=1), dict(choice=1))
    seed("files-that-are-folders", dict(kind=0), dict(output=3), dict(shape=2), dict(shape=2),
         dict(choice=2), dict(choice=2))
    seed("history-a-folder", dict(kind=4), dict(output=5), {}, dict(shape=1), dict(choice=2),
         dict(choice=1))


if __name__ == "__main__":
    main()

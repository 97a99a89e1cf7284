#!/usr/bin/env python3
"""Mutation runner: plants small faults in src/ one at a time and sees whether the tests catch them.

From a seed it picks N mutants of the source files that this system builds: a relational operator
changed (< <= > >= == !=), an arithmetic one (+ - * / % ++ -- += -=), a boolean one (&& ||, true
false, a ! dropped), a returned value replaced by {} (or 0 by 1), a statement removed, and an if's
condition forced to true or to false. For each: the file is rewritten, the build folder rebuilt
incrementally, the whole suite run with ctest under a time bound, and the file restored. A mutant
that does not compile is no mutant: another is drawn in its place, so N are tried.

It reports each mutant as killed (a test failed or the suite ran past its bound) or survived, the
score per folder of src/, and the survivors with their changed line, for a person to judge: a
survivor is either equivalent (no behaviour changed) or a gap in the tests. The survivors are kept
in build/mutate/survivors.json too, and --again plants exactly those once more: after new tests,
to see them killed (a line that has moved is found again by its text).

Everything stays inside the worktree this script lies in: the build in build/mutate, the tests'
temporary folders in build/mutate/tmp, the report in build/mutate/report.txt. The source is
restored after every mutant, also when the run is interrupted (Ctrl-C, SIGTERM, SIGHUP); a run
that was killed outright has its file restored from build/mutate/pending/ by the next start (or
by --restore). Not part of CI: it takes about a minute a mutant.

Usage: tools/mutate.py [-n 60] [--seed S] [--only src/daily] [--list] [--restore] [--again]
"""

import argparse
import dataclasses
import fcntl
import json
import os
import pathlib
import random
import re
import shutil
import signal
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "mutate"
PENDING = BUILD / "pending"
LOCK = BUILD / "lock"  # held by the run in progress, for as long as it runs
SURVIVORS = BUILD / "survivors.json"  # the last run's survivors, for --again
RUNNING = BUILD / "running-group"  # the process group of the build or suite running now


@dataclasses.dataclass
class Mutant:
    path: str  # relative to ROOT
    line: int  # 1-based
    start: int  # column range in the line, 0-based, end exclusive
    end: int
    replacement: str
    kind: str

    def ident(self):
        return f"{self.path}:{self.line}:{self.start + 1}"


# --- Finding the places -------------------------------------------------------------------------

def masked(text):
    """The text with comments, string and character literals blanked (lengths kept), so that
    operators are looked for in code alone; preprocessor lines are blanked too."""
    out = list(text)
    i, n = 0, len(text)

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_paren = text.find("(", i)
            delim = text[i + 2:open_paren]
            j = text.find(")" + delim + '"', open_paren)
            j = n if j < 0 else j + len(delim) + 2
            blank(i, j)
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # a digit separator: 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, min(j, n))  # the quotes stay, to tell a text's + from a number's
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n" or text[:i].rsplit("\n", 1)[-1].strip() == ""):
            j = i
            while True:  # a directive goes on past lines that end in a backslash
                k = text.find("\n", j)
                k = n if k < 0 else k
                if k > 0 and text[k - 1] == "\\":
                    j = k + 1
                    continue
                break
            blank(i, k)
            i = k
        else:
            i += 1
    return "".join(out)


RELATIONAL = [(r"(?<=\s)<(?=\s)", "<="), (r"(?<=\s)>(?=\s)", ">="), (r"(?<=\s)<=(?=\s)", "<"),
              (r"(?<=\s)>=(?=\s)", ">"), (r"(?<=\s)==(?=\s)", "!="), (r"(?<=\s)!=(?=\s)", "==")]
ARITHMETIC = [(r"(?<=[^\"]\s)\+(?=\s[^\"])", "-"), (r"(?<=\s)-(?=\s)", "+"), (r"(?<=\s)\*(?=\s)", "/"),
              (r"(?<=\s)/(?=\s)", "*"), (r"(?<=\s)%(?=\s)", "*"), (r"(?<=\s)\+=(?=\s)", "-="),
              (r"(?<=\s)-=(?=\s)", "+="), (r"\+\+", "--"), (r"(?<![-\w])--(?![->])", "++")]
BOOLEAN = [(r"(?<=\s)&&(?=\s)", "||"), (r"(?<=\s)\|\|(?=\s)", "&&"), (r"\btrue\b", "false"),
           (r"\bfalse\b", "true"), (r"(?<=[(\s])!(?=[\w(*])", "")]
SKIPPED_STATEMENTS = ("return", "case", "default", "using", "namespace", "typedef", "template",
                      "static_assert", "public", "private", "protected", "struct", "class",
                      "enum", "extern", "virtual", "explicit", "friend", "~")


# A type, then a name: "const std::string_view rest = ...", "std::string text(tail);".
DECLARATION = re.compile(r"(?:[\w:]+(?:<[^;=]*>)?[\s*&]+)+\w+\s*(?:=|\(|\{|;|\[)")


def balanced_end(code, open_at):
    """The index of the parenthesis that closes the one at `open_at`, on the same line, or -1."""
    depth = 0
    for k in range(open_at, len(code)):
        if code[k] == "(":
            depth += 1
        elif code[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return -1


def places(path, text):
    code_lines = masked(text).split("\n")
    mutants = []
    previous = ""
    for number, code in enumerate(code_lines, 1):
        stripped = code.strip()
        add = lambda s, e, r, k: mutants.append(Mutant(path, number, s, e, r, k))
        if stripped:
            if "operator" not in code and "template" not in code:
                for kind, table in (("relational", RELATIONAL), ("arithmetic", ARITHMETIC),
                                    ("boolean", BOOLEAN)):
                    for pattern, replacement in table:
                        for m in re.finditer(pattern, code):
                            add(m.start(), m.end(), replacement, kind)
            m = re.match(r"(\s*)return\s+(.+);\s*$", code)
            if m and m.group(2).strip() not in ("{}", "true", "false"):
                value = "1" if m.group(2).strip() == "0" else "{}"
                add(m.start(2), m.end(2), value, "return value")
            for m in re.finditer(r"\bif \(", code):
                close = balanced_end(code, m.end() - 1)
                if close > 0:
                    add(m.end(), close, "true", "forced condition")
                    add(m.end(), close, "false", "forced condition")
            # A whole statement on its line, after the end of another statement or a block's start;
            # not a declaration, whose removal would not compile.
            if (stripped.endswith(";") and re.match(r"[A-Za-z_*(+-]", stripped)
                    and not stripped.startswith(SKIPPED_STATEMENTS)
                    and not DECLARATION.match(stripped)
                    and stripped.count("(") == stripped.count(")")
                    and "{" not in stripped and "}" not in stripped
                    and previous.endswith((";", "{", "}", ":"))
                    and not previous.endswith("::")):
                start = len(code) - len(code.lstrip())
                add(start, len(code.rstrip()), ";", "removed statement")
            previous = stripped
    return mutants


def saved_survivors():
    """The survivors of the last run, each where its line is now: (seed, mutants, lines not found)."""
    saved = json.loads(SURVIVORS.read_text())
    mutants, lost = [], []
    for entry in saved["survivors"]:
        original = entry.pop("original")
        mutant = Mutant(**entry)
        lines = original_text(mutant.path).split("\n")
        if mutant.line > len(lines) or lines[mutant.line - 1] != original:
            # The file has changed above it: the same line, the nearest if there are several.
            found = [n for n, text in enumerate(lines, 1) if text == original]
            if not found:
                lost.append(f"{mutant.ident()}: {original.strip()}")
                continue
            mutant.line = min(found, key=lambda n: abs(n - mutant.line))
        mutants.append(mutant)
    return saved["seed"], mutants, lost


def source_files(only):
    # The files of the other system are not built here: their mutants would all survive.
    other = "_windows" if os.name != "nt" else "_posix"
    files = []
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h") or other in path.name:
            continue
        relative = path.relative_to(ROOT).as_posix()
        if only and not any(relative.startswith(prefix.rstrip("/")) for prefix in only):
            continue
        files.append(relative)
    return files


# --- Changing and restoring a file --------------------------------------------------------------

def write_file(path, data):
    """Writes `data` over `path` in one step (a new file renamed over it)."""
    temporary = path.with_name("." + path.name + ".mutate-new")
    temporary.write_bytes(data)
    os.replace(temporary, path)


def commands_of_group(group):
    """The command lines of the processes in process group `group`."""
    commands = []
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
            # The fields after the command's name, which is in parentheses: state, parent, group.
            if int(stat[stat.rindex(")") + 2:].split()[2]) == group:
                commands.append((entry / "cmdline").read_bytes().replace(b"\0", b" ").decode())
        except (OSError, ValueError, IndexError):
            continue
    return commands


def hold_lock():
    """Takes the lock of runs in this worktree, or ends with a message while another run holds it:
    what that run left in PENDING and RUNNING is its own, still in use. The lock goes with the
    process, also when it is killed outright."""
    BUILD.mkdir(parents=True, exist_ok=True)
    held = open(LOCK, "a")
    try:
        fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        sys.exit(f"another run is in progress in this worktree (it holds {LOCK.relative_to(ROOT)})")
    return held


def restore_pending():
    """Puts back every file a killed run left mutated, and ends the suite it left running; says
    which. Only under the lock, so only what a run that is gone left behind."""
    if RUNNING.exists():
        group = int(RUNNING.read_text())
        # Only while the group is still the one that run started (its id may have been reused).
        if any(str(BUILD) in command for command in commands_of_group(group)):
            os.killpg(group, signal.SIGKILL)
            print(f"ended process group {group}, left running by an earlier run")
        RUNNING.unlink()
    if not PENDING.exists():
        return
    for saved in sorted(PENDING.rglob("*")):
        if saved.is_file():
            target = ROOT / saved.relative_to(PENDING)
            write_file(target, saved.read_bytes())
            print(f"restored {target.relative_to(ROOT)}, left mutated by an earlier run")
            saved.unlink()
    shutil.rmtree(PENDING, ignore_errors=True)


class Planted:
    """A mutant in its file for the length of a `with`: the original is kept in PENDING first,
    and written back at the end however the block ends."""

    def __init__(self, mutant):
        self.mutant = mutant
        self.path = ROOT / mutant.path
        self.saved = PENDING / mutant.path

    def __enter__(self):
        original = self.path.read_bytes()
        self.saved.parent.mkdir(parents=True, exist_ok=True)
        self.saved.write_bytes(original)
        lines = original.decode("latin-1").split("\n")
        line = lines[self.mutant.line - 1]
        lines[self.mutant.line - 1] = (line[:self.mutant.start] + self.mutant.replacement +
                                       line[self.mutant.end:])
        write_file(self.path, "\n".join(lines).encode("latin-1"))
        return self

    def __exit__(self, *exc):
        # A new time on the restored file: the next build compiles it again from the original.
        write_file(self.path, self.saved.read_bytes())
        self.saved.unlink()
        return False


class Interrupted(Exception):
    pass


def on_signal(number, frame):
    raise Interrupted(signal.Signals(number).name)


# --- Building and testing -----------------------------------------------------------------------

def run(command, bound=None, env=None, cwd=ROOT):
    """Runs `command` in a process group of its own; (exit status or None past the bound, output)."""
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, start_new_session=True)
    RUNNING.write_text(str(process.pid))
    try:
        output, _ = process.communicate(timeout=bound)
        return process.returncode, output.decode(errors="replace")
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        return None, output.decode(errors="replace")
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        RUNNING.unlink(missing_ok=True)


def environment():
    env = dict(os.environ)
    env.pop("CI", None)  # warnings are no errors here: a mutant may well warn
    tmp = BUILD / "tmp"
    tmp.mkdir(parents=True, exist_ok=True)
    os.chmod(tmp, 0o1777)  # as /tmp: the tests that run as another user must reach it
    env["TMPDIR"] = str(tmp)
    return env


def configure(sanitize, env):
    command = ["cmake", "-S", str(ROOT), "-B", str(BUILD), "-G", "Ninja",
               "-DCMAKE_BUILD_TYPE=Debug", f"-DTALLYDAY_SANITIZE={'ON' if sanitize else 'OFF'}"]
    status, output = run(command, env=env)
    if status != 0:
        sys.exit("cmake failed:\n" + output)


def build(jobs, env):
    status, output = run(["cmake", "--build", str(BUILD), "-j", str(jobs)], env=env)
    return status == 0, output


def test(jobs, bound, per_test, exclude, env):
    command = ["ctest", "--test-dir", str(BUILD), "-j", str(jobs), "--stop-on-failure",
               "--timeout", str(per_test), "--output-on-failure"]
    if exclude:
        command += ["-E", exclude]
    status, output = run(command, bound=bound, env=env)
    # In the order they ended: the first is the one that failed, the others may be the ones that
    # --stop-on-failure cut short.
    # ctest marks each outcome but a pass with three stars: "***Failed", "***Skipped".
    failed = re.findall(r"Test +#\d+: (\S+) \.*\*\*\*(?!Skipped|Not Run)", output)
    return status, failed, output


# --- The run ------------------------------------------------------------------------------------

def folder_of(path):
    parts = pathlib.PurePosixPath(path).parts
    return parts[1] if len(parts) > 2 else "src"


def original_text(path):
    """The text of a source file as it is in the tree: a run going on beside a --list may have
    a mutant in it, whose original waits in PENDING."""
    saved = PENDING / path
    source = saved if saved.is_file() else ROOT / path
    return source.read_bytes().decode("latin-1")


def line_of(mutant):
    return original_text(mutant.path).split("\n")[mutant.line - 1]


def mutated_line(mutant):
    line = line_of(mutant)
    return line[:mutant.start] + mutant.replacement + line[mutant.end:]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-n", "--count", type=int, default=60, help="mutants to try (60)")
    parser.add_argument("--seed", type=int, help="the seed of the choice (default: a new one)")
    parser.add_argument("--only", action="append", default=[],
                        help="only files under this path (src/daily); may be given again")
    parser.add_argument("--jobs", type=int, default=8, help="build and test jobs (8)")
    parser.add_argument("--per-test", type=int, default=120, help="seconds a test may take (120)")
    parser.add_argument("--exclude", help="ctest -E: tests to leave out")
    parser.add_argument("--no-sanitize", action="store_true",
                        help="build without AddressSanitizer and UBSan (faster, catches less)")
    parser.add_argument("--list", action="store_true", help="only show the mutants chosen")
    parser.add_argument("--restore", action="store_true",
                        help="only restore files that a killed run left mutated")
    parser.add_argument("--again", action="store_true",
                        help="plant the last run's survivors again, and only those")
    args = parser.parse_args()

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(number, on_signal)
    if not args.list:  # a list touches nothing, and may be asked while a run goes on
        lock = hold_lock()  # noqa: F841 (held until the process ends)
        restore_pending()
        if args.restore:
            return 0

    if args.again:
        if not SURVIVORS.exists():
            sys.exit(f"no survivors kept: {SURVIVORS.relative_to(ROOT)} is not there")
        seed, candidates, lost = saved_survivors()
        for line in lost:
            print(f"no longer in the source, left out: {line}")
        args.count = len(candidates)
        print(f"seed {seed}: its {len(candidates)} survivors again")
    else:
        seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
        candidates = []
        for path in source_files(args.only):
            candidates += places(path, original_text(path))
        random.Random(seed).shuffle(candidates)
        print(f"seed {seed}: {len(candidates)} places in {len(source_files(args.only))} files")
    if args.list:
        for mutant in candidates[:args.count]:
            print(f"  {mutant.ident()} {mutant.kind}: {mutated_line(mutant).strip()}")
        return 0

    env = environment()
    configure(not args.no_sanitize, env)
    print("== the suite as it is")
    ok, output = build(args.jobs, env)
    if not ok:
        sys.exit("the unchanged tree does not build:\n" + output[-3000:])
    started = time.monotonic()
    status, failed, output = test(args.jobs, None, args.per_test, args.exclude, env)
    baseline = time.monotonic() - started
    if status != 0:
        sys.exit("the suite fails on the unchanged tree; fix that first:\n" + output[-3000:])
    bound = int(3 * baseline + 60)
    print(f"   passes in {baseline:.0f} s; each mutant's suite is bounded at {bound} s")

    exit_status = 0
    results = []  # (mutant, "killed" | "survived", detail)
    not_built = 0
    try:
        for mutant in candidates:
            if len(results) == args.count:
                break
            with Planted(mutant):
                ok, output = build(args.jobs, env)
                # The build lists the tests by running their program: a mutant that breaks that
                # run has built, and is caught.
                listing_failed = not ok and "Error running test executable" in output
                if not ok and not listing_failed:
                    not_built += 1
                    continue
                if not listing_failed:
                    status, failed, _ = test(args.jobs, bound, args.per_test, args.exclude, env)
            if listing_failed:
                outcome, detail = "killed", "the tests' program failed when the build listed its tests"
            elif status is None:
                outcome, detail = "killed", f"the suite ran past {bound} s"
            elif status != 0:
                outcome, detail = "killed", failed[0] if failed else "ctest failed"
            else:
                outcome, detail = "survived", ""
            results.append((mutant, outcome, detail))
            print(f"[{len(results)}/{args.count}] {outcome:8} {mutant.ident()} {mutant.kind}: "
                  f"{mutated_line(mutant).strip()}" + (f"  ({detail})" if detail else ""),
                  flush=True)
    except Interrupted as interrupted:
        print(f"\n== interrupted by {interrupted}; the source is restored")
        exit_status = 130
    finally:
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            signal.signal(number, signal.SIG_IGN)  # nothing stops the restore half-way
        restore_pending()
        # The build folder's objects are of the last mutant: the next build compiles them again,
        # as the restored file is newer.

    report = summary(seed, results, not_built, again=args.again)
    print(report)
    (BUILD / "report.txt").write_text(report)
    if exit_status == 0:  # an interrupted run keeps the survivors of the last whole one
        survivors = [dict(dataclasses.asdict(m), original=line_of(m))
                     for m, outcome, _ in results if outcome == "survived"]
        SURVIVORS.write_text(json.dumps({"seed": seed, "survivors": survivors}, indent=1) + "\n")
    return exit_status


def summary(seed, results, not_built, again=False):
    what = f"the survivors of seed {seed} again" if again else f"seed {seed}"
    lines = [f"\n== {what}: {len(results)} mutants ({not_built} more did not build)"]
    folders = {}
    for mutant, outcome, _ in results:
        counts = folders.setdefault(folder_of(mutant.path), {"killed": 0, "survived": 0})
        counts[outcome] += 1
    lines.append(f"{'folder':10} {'mutants':>7} {'killed':>7} {'survived':>8} {'score':>6}")
    total = {"killed": 0, "survived": 0}
    for folder in sorted(folders):
        counts = folders[folder]
        n = counts["killed"] + counts["survived"]
        lines.append(f"{folder:10} {n:7} {counts['killed']:7} {counts['survived']:8} "
                     f"{100 * counts['killed'] / n:5.0f}%")
        for key in total:
            total[key] += counts[key]
    n = total["killed"] + total["survived"]
    if n:
        lines.append(f"{'all':10} {n:7} {total['killed']:7} {total['survived']:8} "
                     f"{100 * total['killed'] / n:5.0f}%")
    survivors = [(m, d) for m, outcome, d in results if outcome == "survived"]
    if survivors:
        lines.append("\nSurvivors, to judge: equivalent (no behaviour changed) or a gap in the tests")
        for mutant, _ in survivors:
            lines.append(f"  {mutant.ident()} {mutant.kind}")
            lines.append(f"    - {line_of(mutant).strip()}")
            lines.append(f"    + {mutated_line(mutant).strip()}")
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the rows' part of the module's audio layout (host/lv2/tolvar_lv2_audio.ld) from callgrind profiles.

    audio_layout.py profile [--build DIR] [--out DIR] [--row NAME]...
    audio_layout.py write [--build DIR] [--profiles DIR] [--script FILE]
    audio_layout.py check [--build DIR] [--script FILE]

`profile` runs each row of the peer benchmark (every row but the empty rack's, or the ones named) under callgrind,
collecting only inside the adapter's run call, and keeps one profile a row in the output folder. `write` keeps the
script's first part, the empty rack's functions, as it stands, and rewrites what follows it: for each row in the
benchmark's order, the module's functions that the row runs and that no earlier entry places, most executed
instructions first, down to one in ten thousand of the row's total. `check` lists the script's entries that the built
module does not hold in its audio section, with the objects that define them: a function there is either gone or
renamed, or its library is not built with a section per function (host/CMakeLists.txt).

The order is: build tolvar_lv2 and tolvar_peer_bench, `profile`, `write`, build tolvar_lv2 again, `check`. Profiles
count instructions, so they need no quiet core; a row takes a few tens of seconds.
"""

import argparse
import collections
import fnmatch
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_BUILD = os.path.join(SOURCE, "build", "release")
DEFAULT_SCRIPT = os.path.join(SOURCE, "host", "lv2", "tolvar_lv2_audio.ld")
DEFAULT_PROFILES = os.path.join(DEFAULT_BUILD, "audio-layout")

# The adapter's run call, the only code that is profiled.
RUN_CALL = "_ZN2MV4HOST12_GLOBAL__N_16Plugin3RunEj"

# The peer benchmark's rows in its order, but the empty rack's. The benchmark picks rows whose name holds the filter
# text, so a row whose name lies inside another's is profiled together with that one, whose counts are taken away.
Row = collections.namedtuple("Row", "name others")
ROWS = [
    Row("Lead 800 with its cabinet", []),
    Row("Lead 800, cabinet off", []),
    Row("Ultrasonic with its cabinet", []),
    Row("Tweedman with its cabinet", []),
    Row("Citrus with its cabinet", []),
    Row("Hot Plex with its cabinet", []),
    Row("Plex with its cabinet", ["Hot Plex with its cabinet"]),
    Row("Zodivezar with its cabinet", []),
    Row("Jump with its cabinet", []),
    Row("Brandwerk with its cabinet", []),
    Row("High White with its cabinet", []),
    Row("Tweed Delight with its cabinet", []),
    Row("AC Box with its cabinet", []),
    Row("Twang Reverb with its cabinet", []),
    Row("Jazz Amp with its cabinet", []),
    Row("Bass Pro with its cabinet", []),
    Row("Zaduzuzi", []),
    Row("Cry Wah", []),
    Row("Ensemble", []),
    Row("Delay Man", []),
    Row("Studio Reverb", []),
    Row("Matched Cabinet alone", []),
    Row("the full rack", []),
]

# A row's functions below this share of the row's instructions are left to the link.
SHARE = 1e-4

# The line that begins the rows' part of the script, after the empty rack's; from it to the section's end is this
# tool's.
ROWS_BEGIN = "    /* What each other row of the peer benchmark runs beyond the functions above, row by row. */"
# The rows' part begins at one offset into a page whatever the empty rack's part before it holds, so that an edit
# there moves none of the rows' functions against the page or its cache lines.
ROWS_ALIGN = "    . = ALIGN(4096) + 0xbd0;"
ROWS_END = "  }"
ROW_HEADING = "    /* row: {} */"
ENTRY = re.compile(r"^\s*\*\(\.text\.(\S+)\)\s*$")


def profile_path(folder, name):
    return os.path.join(folder, re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-") + ".callgrind")


def profile(args):
    bench = os.path.join(args.build, "bench", "tolvar_peer_bench")
    os.makedirs(args.out, exist_ok=True)
    names = args.row or [row.name for row in ROWS]
    wanted = set(names) | {other for row in ROWS if row.name in names for other in row.others}
    for row in ROWS:
        if row.name not in wanted:
            continue
        command = ["valgrind", "--tool=callgrind", "--demangle=no", f"--toggle-collect={RUN_CALL}",
                   f"--callgrind-out-file={profile_path(args.out, row.name)}", bench, "--block", "64", "--block",
                   "128", "--rounds", "1", "--filter", row.name]
        print(row.name, file=sys.stderr)
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def self_costs(path):
    """Returns a profile's total instructions and each function's own, by its symbol name."""
    ref = re.compile(r"\((\d+)\)(?: (.*))?")
    names = {}
    costs = collections.Counter()
    total = 0
    function = None
    after_call = False
    with open(path) as lines:
        for line in lines:
            if line.startswith("summary:"):
                total = int(line.split()[1])
            elif line.startswith(("fn=", "cfn=")):
                key, name = ref.match(line.split("=", 1)[1].rstrip("\n")).groups()
                if name is not None:
                    names[key] = name
                if line.startswith("fn="):
                    function = names[key]
                    after_call = False
            elif line.startswith("calls="):
                after_call = True  # the next cost line is the call's, not the function's own
            elif line[:1].isdigit() or line[:1] in "+-*":
                fields = line.split()
                if after_call:
                    after_call = False
                elif function is not None and len(fields) > 1:
                    costs[function] += int(fields[1])
    return total, costs


def module_functions(build):
    """Returns the module's functions by name, with their addresses."""
    module = os.path.join(build, "lv2", "tolvar.lv2", "tolvar.so")
    out = subprocess.run(["nm", "--defined-only", module], check=True, capture_output=True, text=True).stdout
    return {fields[2]: int(fields[0], 16) for fields in (line.split() for line in out.splitlines())
            if len(fields) == 3 and fields[1] in "tTwW"}


def section_pattern(name, functions):
    """A constructor's or destructor's complete and base forms share one body, in the section of one of the two
    names; the pattern takes either."""
    for match in re.finditer(r"([CD])[12](?=E)", name):
        other = name[:match.start()] + match.group(1) + ("2" if name[match.start() + 1] == "1" else "1") + \
            name[match.end():]
        if functions.get(other) == functions[name]:
            return name[:match.start()] + match.group(1) + "[12]" + name[match.end():]
    return name


def demangle(symbols):
    out = subprocess.run(["c++filt"], input="\n".join(symbols), check=True, capture_output=True, text=True).stdout
    return out.splitlines()


def comment(demangled):
    text = demangled if len(demangled) <= 100 else demangled[:97] + "..."
    return "    /* " + text.replace("*/", "* /") + " */"


def read_script(path):
    """Returns the script's lines before the rows' part, and those from the section's end on."""
    with open(path) as f:
        lines = f.read().splitlines()
    if ROWS_BEGIN in lines:
        begin = lines.index(ROWS_BEGIN)
        end = lines.index(ROWS_END, begin)
    else:
        begin = end = lines.index(ROWS_END)
    return lines[:begin], lines[end:]


def write(args):
    head, tail = read_script(args.script)
    placed = [m.group(1) for m in map(ENTRY.match, head) if m]
    functions = module_functions(args.build)
    body = [ROWS_BEGIN, ROWS_ALIGN]
    for row in ROWS:
        total, costs = self_costs(profile_path(args.profiles, row.name))
        if total == 0:
            sys.exit(f"{row.name}: its profile ran nothing (is it still the benchmark's name for the row?)")
        for other in row.others:
            other_total, other_costs = self_costs(profile_path(args.profiles, other))
            total -= other_total
            costs.subtract(other_costs)
        chosen = [name for name, cost in sorted(costs.items(), key=lambda item: (-item[1], item[0]))
                  if cost >= SHARE * total and name in functions]
        chosen = [name for name in chosen if not any(fnmatch.fnmatchcase(name, pattern) for pattern in placed)]
        body.append(ROW_HEADING.format(row.name))
        for name, demangled in zip(chosen, demangle(chosen)):
            placed.append(section_pattern(name, functions))
            body += [comment(demangled), f"    *(.text.{placed[-1]})"]
    with open(args.script, "w") as f:
        f.write("\n".join(head + body + tail) + "\n")


def check(args):
    module = os.path.join(args.build, "lv2", "tolvar.lv2", "tolvar.so")
    with open(args.script) as f:
        entries = [m.group(1) for m in map(ENTRY.match, f.read().splitlines()) if m]
    sections = subprocess.run(["readelf", "-SW", module], check=True, capture_output=True, text=True).stdout
    found = re.search(r"\.text\.audio_thread\s+PROGBITS\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", sections)
    start, size = int(found.group(1), 16), int(found.group(2), 16)
    symbols = subprocess.run(["nm", "--defined-only", module], check=True, capture_output=True, text=True).stdout
    address = {fields[2]: int(fields[0], 16) for fields in (line.split() for line in symbols.splitlines())
               if len(fields) == 3}

    def inside(pattern):
        names = [name for name in address if fnmatch.fnmatchcase(name, pattern)] if "[" in pattern else [pattern]
        return any(start <= address.get(name, -1) < start + size for name in names)

    missing = [pattern for pattern in entries if not inside(pattern)]
    definers = collections.defaultdict(list)
    if missing:
        wanted = set(missing)
        objects = [os.path.join(root, file) for root, _, files in os.walk(args.build) for file in files
                   if file.endswith(".o")]
        out = subprocess.run(["nm", "--defined-only"] + objects, capture_output=True, text=True).stdout
        current = None
        for line in out.splitlines():
            if line.endswith(":"):
                current = os.path.relpath(line[:-1], args.build)
            elif line.split()[-1:] and line.split()[-1] in wanted:
                definers[line.split()[-1]].append(current)
    for name in missing:
        where = (", ".join(definers[name]) or "no object") if name in address else "not in the module"
        print(f"{name}: {where}")
    print(f"{len(entries) - len(missing)} of {len(entries)} entries in the audio section ({size} bytes)")
    return 1 if missing else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    run = commands.add_parser("profile")
    run.add_argument("--build", default=DEFAULT_BUILD)
    run.add_argument("--out", default=DEFAULT_PROFILES)
    run.add_argument("--row", action="append", help="a row's name, as the benchmark prints it (repeatable)")
    out = commands.add_parser("write")
    out.add_argument("--build", default=DEFAULT_BUILD)
    out.add_argument("--profiles", default=DEFAULT_PROFILES)
    out.add_argument("--script", default=DEFAULT_SCRIPT)
    look = commands.add_parser("check")
    look.add_argument("--build", default=DEFAULT_BUILD)
    look.add_argument("--script", default=DEFAULT_SCRIPT)
    args = parser.parse_args()
    return {"profile": profile, "write": write, "check": check}[args.command](args) or 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that includes and library links point only down the layers.

Each source folder belongs to one row of the layer table (design.md, ARCHITECTURE.md). A file may include a folder of
an earlier layer, or a folder of its own row; never a later layer, nor a folder that shares only the layer number
(`dsp/` and `uia/` are separate rows of layer 2). The same rule holds for the libraries each CMakeLists.txt links.

Usage: check_layers.py SOURCE_DIR. Prints every violation and exits 1 if there is one.
"""
import pathlib
import re
import sys

# (folder prefix, layer, row). Longer prefixes are matched first. A row of None may use anything.
FOLDERS = [
    ("gp", 1, "gp"),
    ("dsp", 2, "dsp"),
    ("uia", 2, "uia"),
    ("media", 3, "media+mgl"),
    ("mgl", 3, "media+mgl"),
    ("rack", 4, "model"),
    ("components/framework", 4, "model"),
    ("engine", 5, "engine+presets+controls"),
    ("presets", 5, "engine+presets+controls"),
    ("gui/controls", 5, "engine+presets+controls"),
    ("components/amps", 6, "types"),
    ("components/effects", 6, "types"),
    ("components/modulators", 6, "types"),
    ("components/recorders", 6, "types"),
    ("hardware", 6, "types"),
    ("gui/editor", 7, "editor"),
    ("browser", 7, "editor"),
    ("host", 8, "host"),
    ("driver", 3.5, "deliverables"),
    ("installer", 3.5, "deliverables"),
    ("utilities", 3.5, "deliverables"),
    ("tools", None, None),
    ("tests", None, None),
    ("bench", None, None),
    ("resources", None, None),
]
FOLDERS.sort(key=lambda f: -len(f[0]))

# The other deliverables stand on these alone.
DELIVERABLE_BASE = {"gp", "uia", "mgl"}

# CMake library name -> source folder.
LIBRARIES = {
    "gp": "gp",
    "dsp": "dsp",
    "uia": "uia",
    "media": "media",
    "mgl": "mgl",
    "rack": "rack",
    "engine": "engine",
    "presets": "presets",
    "gui_controls": "gui/controls",
    "components_amps": "components/amps",
    "components_effects": "components/effects",
    "components_modulators": "components/modulators",
    "components_recorders": "components/recorders",
    "hardware": "hardware",
    "browser": "browser",
    "gui_editor": "gui/editor",
    "host": "host",
    "host_ui": "host",
    "host_catalogue": "host",
    "host_command": "host",
    "tolvar_resources": "resources",
    "driver_mwl": "driver/mwl",
    "driver_asio_testwindow": "driver/asio/testwindow",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LINK = re.compile(r"tolvar_library\(\s*(\S+)\s+\S+(.*?)\)", re.S)


def folder_of(path):
    for prefix, layer, row in FOLDERS:
        if path == prefix or path.startswith(prefix + "/"):
            return prefix, layer, row
    return None


def allowed(source, target):
    """True if code in folder `source` may use folder `target`."""
    s, t = folder_of(source), folder_of(target)
    if s is None or t is None or s[2] is None or t[2] is None:
        return True
    if s[2] == "deliverables":
        return t[0] in DELIVERABLE_BASE or t[2] == "deliverables"
    return t[2] == s[2] or t[1] < s[1]


def check_includes(root):
    problems = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".hpp", ".inc") or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        if rel.startswith("build/") or folder_of(rel) is None:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1) or match.group(1).startswith("."):
                continue
            target = match.group(1)
            if folder_of(target) and not allowed(rel, target):
                problems.append(f"{rel}:{number}: includes {target}")
    return problems


def check_links(root):
    problems = []
    for cmake in sorted(root.rglob("CMakeLists.txt")):
        rel = cmake.relative_to(root).as_posix()
        if rel.startswith("build/"):
            continue
        for match in LINK.finditer(cmake.read_text()):
            name, rest = match.group(1), match.group(2)
            source = LIBRARIES.get(name)
            if source is None:
                continue
            deps = re.search(r"\bDEPS\b(.*?)(\bPACKAGES\b|\bEXCLUDE\b|$)", rest, re.S)
            for dep in deps.group(1).split() if deps else []:
                target = LIBRARIES.get(dep)
                if target and not allowed(source, target):
                    problems.append(f"{rel}: {name} links {dep}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    problems = check_includes(root) + check_links(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} uses point up or sideways across the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

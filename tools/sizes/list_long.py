#!/usr/bin/env python3
"""Lists the C++ files and functions that are too long to take in at one sitting.

Usage: list_long.py SOURCE_DIR [--file-lines N] [--function-lines N]. Files over N lines (800) and function bodies
over N lines (80) are printed longest first. Function bodies are found by their braces, after blanking strings and
comments, so a lambda counts towards the function around it. It only reports; it exits 0.
"""
import argparse
import pathlib
import re

SKIP = ("build/",)
NOT_FUNCTIONS = re.compile(r"\b(namespace|class|struct|union|enum|if|for|while|switch|do|else|try|catch)\b|=\s*$")
STRINGS = re.compile(r'R"(\w*)\((?:.|\n)*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')
COMMENTS = re.compile(r"//[^\n]*|/\*(?:.|\n)*?\*/")


def blank(match):
    return re.sub(r"[^\n]", " ", match.group(0))


def functions(text):
    """Yields (first line, line count, signature) for every outermost function body."""
    code = COMMENTS.sub(blank, STRINGS.sub(blank, text))
    depth = 0
    stack = []  # (depth, start line, signature or None)
    line = 1
    last = 0
    for i, char in enumerate(code):
        if char == "\n":
            line += 1
        elif char == "{":
            header = code[last:i]
            head = header.strip().splitlines()[-1].strip() if header.strip() else ""
            signature = " ".join(header.split())
            inside = any(s[2] for s in stack)
            is_function = not inside and ")" in signature and not NOT_FUNCTIONS.search(head)
            stack.append((depth, line, signature[-100:] if is_function else None))
            depth += 1
            last = i + 1
        elif char == "}":
            depth -= 1
            if stack:
                _, start, signature = stack.pop()
                if signature:
                    yield start, line - start + 1, signature
            last = i + 1
        elif char == ";":
            last = i + 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", nargs="?", default=".")
    parser.add_argument("--file-lines", type=int, default=800)
    parser.add_argument("--function-lines", type=int, default=80)
    args = parser.parse_args()
    root = pathlib.Path(args.root).resolve()
    long_files, long_functions = [], []
    for path in root.rglob("*"):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(root).as_posix()
        if rel.startswith(SKIP):
            continue
        text = path.read_text(errors="replace")
        count = text.count("\n")
        if count > args.file_lines:
            long_files.append((count, rel))
        for start, length, signature in functions(text):
            if length > args.function_lines:
                long_functions.append((length, f"{rel}:{start}", signature))
    print(f"files over {args.file_lines} lines: {len(long_files)}")
    for count, rel in sorted(long_files, reverse=True):
        print(f"  {count:5} {rel}")
    print(f"functions over {args.function_lines} lines: {len(long_functions)}")
    for length, where, signature in sorted(long_functions, reverse=True):
        print(f"  {length:5} {where}  {signature}")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())

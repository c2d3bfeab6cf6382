#!/usr/bin/env python3
"""Checks every #include "folder/File.h" of src/ against src/Layers.txt.

A file belongs to the library it is built into (the build writes that list: LayerFiles.txt in the
build folder); a header belongs to the library of its .cpp of the same name, or to its folder's
library. A library may include its own headers and those of the libraries it may use (Layers.txt,
followed through). With --markdown, prints the table of ARCHITECTURE.md instead; with --doc FILE,
also checks that FILE holds that table.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TABLE_BEGIN = "<!-- layers: begin -->"
TABLE_END = "<!-- layers: end -->"


def read_layers(path):
    uses = {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        name, _, rest = line.partition(":")
        name = name.strip()
        for used in rest.split():
            if used not in uses:
                sys.exit(f"{path}:{number}: {name} uses {used}, which is not a library above it")
        uses[name] = rest.split()
    return uses


def reachable(uses):
    closure = {}
    for name in uses:  # in file order, so every library used is done already
        seen = set()
        for used in uses[name]:
            seen.add(used)
            seen |= closure[used]
        closure[name] = seen
    return closure


def read_layer_files(path):
    files = {}
    for line in open(path, encoding="utf-8"):
        if line.strip():
            layer, source = line.split(maxsplit=1)
            files[source.strip()] = layer
    return files


def layer_of(path, files, uses):
    """The library of a file given relative to src/, or None when it cannot be told."""
    if path in files:
        return files[path]
    stem, extension = os.path.splitext(path)
    if extension in (".h", ".hpp"):
        for source_extension in (".cpp", ".cc"):
            if stem + source_extension in files:
                return files[stem + source_extension]
    folder = path.split("/", 1)[0]
    if path.startswith("platform/qt/"):
        folder = "platform_qt"
    return folder if folder in uses else None


def markdown(uses, closure):
    lines = ["| library | links (Layers.txt) | may include, through those |", "| --- | --- | --- |"]
    for name in uses:
        direct = ", ".join(uses[name]) or "-"
        indirect = [other for other in uses if other in closure[name] and other not in uses[name]]
        lines.append(f"| {name} | {direct} | {', '.join(indirect) or '-'} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True, help="the project's folder")
    parser.add_argument("--layer-files", help="LayerFiles.txt of a build")
    parser.add_argument("--doc", help="a Markdown file that must hold the table")
    parser.add_argument("--markdown", action="store_true")
    args = parser.parse_args()

    src = os.path.join(args.source, "src")
    uses = read_layers(os.path.join(src, "Layers.txt"))
    closure = reachable(uses)
    if args.markdown:
        print(markdown(uses, closure))
        return 0
    if not args.layer_files:
        parser.error("--layer-files is needed unless --markdown")

    files = read_layer_files(args.layer_files)
    faults = []
    for root, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            path = os.path.relpath(os.path.join(root, name), src)
            own = layer_of(path, files, uses)
            if own is None:
                faults.append(f"src/{path}: belongs to no library of src/Layers.txt")
                continue
            for number, line in enumerate(open(os.path.join(root, name), encoding="utf-8", errors="replace"), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                target = layer_of(match.group(1), files, uses)
                if target is None:
                    faults.append(f"src/{path}:{number}: includes {match.group(1)}, which is in no library")
                elif target != own and target not in closure[own]:
                    faults.append(f"src/{path}:{number}: {own} may not include {match.group(1)} ({target})")

    if args.doc:
        text = open(args.doc, encoding="utf-8").read()
        table = markdown(uses, closure)
        begin, end = text.find(TABLE_BEGIN), text.find(TABLE_END)
        if begin < 0 or end < 0 or text[begin + len(TABLE_BEGIN):end].strip() != table:
            faults.append(f"{args.doc}: the table between '{TABLE_BEGIN}' and '{TABLE_END}' is not src/Layers.txt's;"
                          f" write there what `{sys.argv[0]} --markdown --source .` prints")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

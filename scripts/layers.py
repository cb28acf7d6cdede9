#!/usr/bin/env python3
"""The layers of the source tree, checked: which folder depends on which, and whether any
dependency runs from a lower floor to a higher one or closes a cycle.

A dependency is an include, in any form ("game/x.h", <game/x.h>, "../core/x.h", resolved
against the including file first, then the source root), and, given --objects, a link-time
reference: a symbol one object file uses and only an object of another folder defines (a
function declared on one floor and defined on another is a dependency the includes hide).

  scripts/layers.py [--root DIR] [--objects BUILD_DIR] [--list] [--self-test]

Exits 1 with each offending dependency (file, line or symbol) when a rule is broken; --list
prints every dependency between folders with its count.
"""

import argparse
import collections
import os
import re
import subprocess
import sys

# game/: each folder includes only the folders below it, lowest first.
GAME_FLOORS = ("names formats table analysis ui core host achievements play coach tablescreen "
               "online bonus promo menus flow").split()

# desktop/: its targets, lowest first (each file belongs to the first whose pattern it matches).
DESKTOP_FLOORS = [
    ("options", re.compile(r"desktop/Options\.")),
    ("commands", re.compile(r"desktop/Commands\.")),
    ("automation-commands", re.compile(r"desktop/AutomationCommands\.")),
    ("automation", re.compile(r"desktop/Automation")),
    ("program", re.compile(r"desktop/(main|gameMain|App)\.")),
    ("desktop", re.compile(r"desktop/")),
]
# The automation answers the commands it is given: their table (AutomationCommands) stands
# above it. The program's top files stand above the rest of desktop/ (zdesktop); App is the
# frame loop that every start runs in, so it is the top of zdesktop, not below it.
DESKTOP_ORDER = ["options", "commands", "automation", "automation-commands", "desktop", "program"]

# Which top-level parts may include which (besides themselves). desktop/ may include anything.
MAY_INCLUDE = {
    "common": set(),
    "engine": {"common"},
    "service": {"common"},
    "game": {"engine", "common"},
    "desktop": {"engine", "common", "game"},
    "tests": None,  # anything
    "bench": None,
    "fuzz": None,
}

SOURCE_DIRS = ("common", "engine", "service", "game", "desktop")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def part_of(path):
    return path.split("/", 1)[0]


def unit_of(path):
    """The unit a file belongs to: a floor of game/, a target of desktop/, or its top folder."""
    parts = path.split("/")
    if parts[0] == "game" and len(parts) > 2:
        return "game/" + parts[1]
    if parts[0] == "desktop":
        for name, pattern in DESKTOP_FLOORS:
            if pattern.match(path):
                return "desktop:" + name
    return parts[0]


def floor_index(unit):
    if unit.startswith("game/"):
        name = unit[5:]
        return ("game", GAME_FLOORS.index(name) if name in GAME_FLOORS else -1)
    if unit.startswith("desktop:"):
        return ("desktop", DESKTOP_ORDER.index(unit[8:]))
    return (None, None)


def sources(root):
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, including, form, target):
    """The tree path an include names, or None for one outside the tree (a library's)."""
    candidates = []
    if form == '"':
        candidates.append(os.path.join(os.path.dirname(including), target))
    candidates.append(target)
    for candidate in candidates:
        path = os.path.normpath(candidate)
        if not path.startswith("..") and os.path.isfile(os.path.join(root, path)):
            return path
    return None


def include_edges(root):
    """(from file, line number, to file) for every include of a file in the tree."""
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, path, match.group(1), match.group(2))
                if target:
                    yield path, number, target


def object_sources(build):
    """Maps each object file of the build to the source it was compiled from."""
    found = {}
    for folder, _, files in os.walk(build):
        if "CMakeFiles" not in folder:
            continue
        for name in files:
            if not name.endswith(".o"):
                continue
            full = os.path.join(folder, name)
            rel = full.split(".dir/", 1)[-1][:-2]
            if part_of(rel) in SOURCE_DIRS and rel.endswith(SUFFIXES):
                found.setdefault(rel, full)
    return found


def symbols(obj):
    out = subprocess.run(["nm", "--defined-only", "-g", obj], capture_output=True, text=True,
                         check=True).stdout
    defined = {line.split()[-1] for line in out.splitlines()
               if len(line.split()) >= 3 and line.split()[1] in "TDBR"}
    out = subprocess.run(["nm", "-u", obj], capture_output=True, text=True, check=True).stdout
    used = {line.split()[-1] for line in out.splitlines() if line.strip()}
    return defined, used


def link_edges(build):
    """(from file, symbol, to file) for each symbol a file uses that one other file defines."""
    objects = object_sources(build)
    defined_in = collections.defaultdict(set)
    uses = {}
    for source, obj in objects.items():
        defined, used = symbols(obj)
        for symbol in defined:
            defined_in[symbol].add(source)
        uses[source] = used
    for source, used in uses.items():
        for symbol in sorted(used):
            owners = defined_in.get(symbol)
            if owners and len(owners) == 1:
                (owner,) = owners
                if owner != source:
                    yield source, symbol, owner


def demangle(symbol):
    try:
        return subprocess.run(["c++filt", symbol], capture_output=True, text=True,
                              check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return symbol


def broken_rule(source, target):
    """Why a dependency of source on target breaks the layers, or None."""
    frm, to = unit_of(source), unit_of(target)
    if frm == to:
        return None
    allowed = MAY_INCLUDE.get(part_of(source))
    if part_of(source) != part_of(target) and allowed is not None \
            and part_of(target) not in allowed:
        return f"{part_of(source)}/ may not depend on {part_of(target)}/"
    (kind_from, at_from), (kind_to, at_to) = floor_index(frm), floor_index(to)
    if kind_from and kind_from == kind_to:
        if at_from == -1 or at_to == -1:
            return f"{frm if at_from == -1 else to} has no floor"
        if at_to > at_from:
            return f"{to} stands above {frm}"
    return None


def cycles(graph):
    """The strongly connected groups of more than one unit (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                group.append(top)
                if top == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def self_test():
    """Plants each form of an upward include, and a part including what it may not, in a small
    tree, and checks that every one is caught and a clean tree passes."""
    import tempfile
    cases = {
        "quoted from the root": ("game/table/card.cpp", '#include "game/core/gameData.h"'),
        "angled": ("game/table/card.cpp", "#include <game/core/gameData.h>"),
        "relative": ("game/table/card.cpp", '#include "../core/gameData.h"'),
        "spaced": ("game/table/card.cpp", '  #  include "game/core/gameData.h"'),
        "engine on game": ("engine/Node.cpp", '#include "game/table/card.h"'),
        "service on engine": ("service/src/Store.cpp", '#include "engine/Node.h"'),
        "common on game": ("common/Base64.h", "#include <game/table/card.h>"),
        "commands on the program": ("desktop/Commands.h", '#include "desktop/App.h"'),
    }
    tree = ["game/table/card.cpp", "game/table/card.h", "game/core/gameData.h",
            "engine/Node.cpp", "engine/Node.h", "service/src/Store.cpp", "common/Base64.h",
            "desktop/Commands.h", "desktop/App.h"]
    failed = []
    for name, planted in [("a clean tree", None)] + list(cases.items()):
        with tempfile.TemporaryDirectory() as root:
            for path in tree:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write("#include <vector>\n#include \"card.h\"\n"
                            if path == "game/table/card.cpp" else "\n")
            if planted:
                with open(os.path.join(root, planted[0]), "a") as f:
                    f.write(planted[1] + "\n")
            broken = [e for e in include_edges(root) if broken_rule(e[0], e[2])]
            if bool(broken) != bool(planted):
                failed.append(name)
    if failed:
        print("layers self-test: not as expected: " + ", ".join(failed), file=sys.stderr)
        return 1
    print(f"layers self-test: {len(cases)} planted dependencies caught, a clean tree passes")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(
        os.path.abspath(__file__))))
    parser.add_argument("--objects", help="a build folder whose object files to read")
    parser.add_argument("--list", action="store_true", help="print every dependency")
    parser.add_argument("--self-test", action="store_true",
                        help="check that the rules catch planted dependencies")
    args = parser.parse_args()
    if args.self_test:
        return self_test()

    failures = []
    graph = collections.defaultdict(set)
    counts = collections.Counter()

    def record(source, target, kind, what):
        why = broken_rule(source, target)
        if why:
            failures.append(f"{source}{what}, {why}")
        frm, to = unit_of(source), unit_of(target)
        if frm != to:
            graph[frm].add(to)
            counts[(frm, to, kind)] += 1

    for source, line, target in include_edges(args.root):
        record(source, target, "include", f":{line}: includes {target}")
    linked = 0
    if args.objects:
        for source, symbol, target in link_edges(args.objects):
            linked += 1
            record(source, target, "link", f": uses {demangle(symbol)}, defined in {target}")
        if not linked:
            failures.append(f"{args.objects}: no object files of the tree found")
    for group in cycles(graph):
        failures.append("a cycle between " + ", ".join(group))

    if args.list:
        for (frm, to, kind), count in sorted(counts.items()):
            print(f"{frm} -> {to}: {count} {kind}{'s' if count != 1 else ''}")
    if failures:
        print("dependencies against the layers:\n  " + "\n  ".join(failures), file=sys.stderr)
        return 1
    units = len({u for edge in counts for u in edge[:2]})
    print(f"layers: {units} folders, {sum(counts.values())} dependencies between them"
          f"{' (includes and link-time references)' if args.objects else ' (includes)'}, "
          "none upwards and no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())

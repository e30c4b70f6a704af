#!/usr/bin/env python3
"""The folder graph of the engine and the program, drawn from the CMake lists into docs/architecture.md.

Each engine folder's CMakeLists.txt names the folders it uses (orvan_engine_folder(<name> USES ...)), each app
folder's the app folders it uses (orvan_app_folder(<name> USES ...)); cmake/OrvanTargets.cmake holds the layer
order (ORVAN_ENGINE_LAYERS, ORVAN_APP_LAYERS). From these the script writes, between the two marker lines of
docs/architecture.md, a Mermaid drawing of the uses that no other path already implies, and a table of every
folder with the folders it uses and the folders that use it.

It also checks that each USES list is the folder's real set: the folders whose headers the folder's own
sources (.h, .c, .cpp, subfolders included) name in an #include "<folder>/..." (app: "app/<folder>/..."). The
build sees a used folder's uses as well, so a folder can include more than it names; this check keeps the list
exact, and a name no source needs goes too.

An engine folder whose subfolders are layers of their own names them, lowest first, in
cmake/OrvanTargets.cmake (set(ORVAN_SUBFOLDER_LAYERS_<folder> ...)); docs/architecture.md states the same order
("<folder>/a < <folder>/b < ..."). Then every subfolder of the folder is one of the list, and a source in one of
them includes the folder's headers ("<folder>/<subfolder>/...") only from its own subfolder and the ones below;
the sources at the folder's top (its registration) sit above every subfolder, so no subfolder includes them.

    tools/architecture/folder_graph.py           rewrites the drawing; reports USES lists that differ (status 1)
    tools/architecture/folder_graph.py --check   changes nothing; status 1 when the drawing is stale or a list differs
    tools/architecture/folder_graph.py --uses    changes nothing; prints each folder's USES as its sources need it
The test architecture.folder_graph (tests/engine/startup) runs the second form; architecture.folder_graph_script
checks the script itself on a small tree of its own.
"""
import argparse
import os
import re
import sys

BEGIN = "<!-- folder graph: written by tools/architecture/folder_graph.py from the CMake lists; do not edit by hand -->"
END = "<!-- end of folder graph -->"
SOURCE_SUFFIXES = (".h", ".c", ".cpp")


def cmake_list(text, variable):
    """The words of set(<variable> ...) in a CMake file, comments left out."""
    m = re.search(r"^set\(" + variable + r"\s+([^)]*)\)", text, re.M)
    if not m:
        raise SystemExit("cmake/OrvanTargets.cmake: no set(%s ...)" % variable)
    return re.sub(r"#[^\n]*", "", m.group(1)).split()


def folder_uses(cmake_file, function, name):
    """The USES list of <function>(<name> USES ... [LIBS ...] [INCLUDES ...]) in a folder's CMakeLists.txt."""
    with open(cmake_file, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    m = re.search(re.escape(function) + r"\(\s*" + re.escape(name) + r"\b([^)]*)\)", text)
    if not m:
        raise SystemExit("%s: no %s(%s ...)" % (cmake_file, function, name))
    words = m.group(1).split()
    uses, taking = [], False
    for w in words:
        if w in ("USES", "LIBS", "INCLUDES"):
            taking = w == "USES"
        elif taking:
            uses.append(w)
    return uses


def real_uses(folder_dir, own, folders, prefix):
    """{used folder: first file that includes it} over the folder's sources."""
    pattern = re.compile(r'^\s*#\s*include\s*"' + re.escape(prefix) + r'([A-Za-z0-9_]+)/')
    found = {}
    for dirpath, dirnames, filenames in os.walk(folder_dir):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = pattern.match(line)
                    if m and m.group(1) in folders and m.group(1) != own and m.group(1) not in found:
                        found[m.group(1)] = path
    return found


class Side:
    """One side of the tree (engine or app): its layers, folders and their USES lists."""

    def __init__(self, root, title, layers_var, base, function, prefix):
        with open(os.path.join(root, "cmake", "OrvanTargets.cmake"), encoding="utf-8") as f:
            targets = f.read()
        self.title = title
        self.layers = [layer.split("/") for layer in cmake_list(targets, layers_var)]
        self.folders = [f for layer in self.layers for f in layer]
        self.base = base
        self.uses, self.real = {}, {}
        for folder in self.folders:
            folder_dir = os.path.join(root, base, folder)
            cmake_file = os.path.join(folder_dir, "CMakeLists.txt")
            if not os.path.exists(cmake_file):
                continue
            self.uses[folder] = folder_uses(cmake_file, function, folder)
            self.real[folder] = real_uses(folder_dir, folder, set(self.folders), prefix)
        self.folders = [f for f in self.folders if f in self.uses]
        self.rank = {f: i for i, layer in enumerate(self.layers) for f in layer}

    def reached(self, start, skip_edge):
        """The folders reachable from start over the USES lists, without the edge skip_edge."""
        seen, stack = set(), [start]
        while stack:
            f = stack.pop()
            for u in self.uses.get(f, []):
                if (f, u) != skip_edge and u not in seen:
                    seen.add(u)
                    stack.append(u)
        return seen

    def reduced_edges(self):
        """The uses that no other path of uses implies, highest folder first."""
        edges = []
        for f in sorted(self.folders, key=lambda x: -self.rank[x]):
            for u in sorted(self.uses[f], key=lambda x: -self.rank[x]):
                if u not in self.reached(f, (f, u)):
                    edges.append((f, u))
        return edges

    def drawing(self):
        lines = ["**%s** (an arrow: the folder uses the other; a use that a path of arrows already gives is left "
                 "out of the drawing, not of the table)" % self.title, "", "```mermaid", "graph TD"]
        for f, u in self.reduced_edges():
            lines.append("    %s --> %s" % (f, u))
        lines += ["```", "", "| folder | uses | used by |", "|---|---|---|"]
        for f in sorted(self.folders, key=lambda x: -self.rank[x]):
            used_by = [g for g in sorted(self.folders, key=lambda x: -self.rank[x]) if f in self.uses[g]]
            uses = sorted(self.uses[f], key=lambda x: -self.rank[x])
            lines.append("| %s | %s | %s |" % (f, ", ".join(uses) or "-", ", ".join(used_by) or "-"))
        return lines

    def needed(self):
        """Each folder's USES line as its sources need it, highest folder first (the layer order of the lists)."""
        order = {f: i for i, f in enumerate(self.folders)}
        lines = []
        for f in sorted(self.folders, key=lambda x: -order[x]):
            uses = sorted(self.real[f], key=lambda x: -order.get(x, -1))
            lines.append("%s/%s USES%s" % (self.base, f, "".join(" " + u for u in uses)))
        return lines

    def mismatches(self, root):
        problems = []
        for f in self.folders:
            listed, real = set(self.uses[f]), self.real[f]
            for u in sorted(set(real) - listed):
                problems.append("%s/%s includes %s (%s) but its USES does not name it" %
                                (self.base, f, u, os.path.relpath(real[u], root)))
            for u in sorted(listed - set(real)):
                problems.append("%s/%s names %s under USES but no source of it includes %s" %
                                (self.base, f, u, u))
        return problems


def subfolder_layers(root):
    """{engine folder: its subfolders' layers, lowest first} from set(ORVAN_SUBFOLDER_LAYERS_<folder> ...)."""
    with open(os.path.join(root, "cmake", "OrvanTargets.cmake"), encoding="utf-8") as f:
        targets = f.read()
    found = {}
    for m in re.finditer(r"^set\(ORVAN_SUBFOLDER_LAYERS_([A-Za-z0-9_]+)\s+([^)]*)\)", targets, re.M):
        found[m.group(1)] = re.sub(r"#[^\n]*", "", m.group(2)).split()
    return found


def subfolder_layer_problems(root):
    """What breaks the order of a folder's subfolders: a subfolder not in the list (or listed and missing), the
    order missing from docs/architecture.md, and every include that points up between the subfolders."""
    problems = []
    with open(os.path.join(root, "docs", "architecture.md"), encoding="utf-8") as f:
        doc = f.read()
    for folder, layers in sorted(subfolder_layers(root).items()):
        folder_dir = os.path.join(root, "engine", folder)
        rank = {sub: i for i, sub in enumerate(layers)}
        present = sorted(d for d in os.listdir(folder_dir) if os.path.isdir(os.path.join(folder_dir, d)))
        for sub in present:
            if sub not in rank:
                problems.append("engine/%s/%s is not in ORVAN_SUBFOLDER_LAYERS_%s (cmake/OrvanTargets.cmake)" %
                                (folder, sub, folder))
        for sub in layers:
            if sub not in present:
                problems.append("ORVAN_SUBFOLDER_LAYERS_%s names %s, which is no subfolder of engine/%s" %
                                (folder, sub, folder))
        line = " < ".join("%s/%s" % (folder, sub) for sub in layers)
        if line not in doc:
            problems.append("docs/architecture.md must state the order of engine/%s's subfolders as in "
                            "cmake/OrvanTargets.cmake:\n    %s" % (folder, line))
        pattern = re.compile(r'^\s*#\s*include\s*"' + re.escape(folder) + r'/([^"]+)"')
        for sub in present:
            if sub not in rank:
                continue
            for dirpath, dirnames, filenames in os.walk(os.path.join(folder_dir, sub)):
                dirnames.sort()
                for name in sorted(filenames):
                    if not name.endswith(SOURCE_SUFFIXES):
                        continue
                    path = os.path.join(dirpath, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        for number, text in enumerate(f, 1):
                            m = pattern.match(text)
                            if not m:
                                continue
                            target = m.group(1).split("/")
                            # A header at the folder's top (no subfolder) sits above every subfolder.
                            above = len(target) == 1 or target[0] not in rank or rank[target[0]] > rank[sub]
                            if above:
                                problems.append("%s:%d includes %s/%s, which lies above engine/%s/%s" %
                                                (os.path.relpath(path, root), number, folder, m.group(1), folder, sub))
    return problems


def main():
    parser = argparse.ArgumentParser(description="Draws the folder graph into docs/architecture.md")
    parser.add_argument("--check", action="store_true", help="change nothing; fail when stale or a list differs")
    parser.add_argument("--uses", action="store_true", help="change nothing; print the USES each folder needs")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    sides = [Side(root, "The engine (folders of engine/)", "ORVAN_ENGINE_LAYERS", "engine", "orvan_engine_folder", ""),
             Side(root, "The program (folders of app/)", "ORVAN_APP_LAYERS", "app", "orvan_app_folder", "app/")]
    if args.uses:
        for side in sides:
            print("\n".join(side.needed()))
        return 0
    block = [BEGIN, ""]
    for side in sides:
        block += side.drawing() + [""]
    block.append(END)

    doc_path = os.path.join(root, "docs", "architecture.md")
    with open(doc_path, encoding="utf-8") as f:
        doc = f.read()
    begin, end = doc.find(BEGIN), doc.find(END)
    if begin == -1 or end < begin:
        print("docs/architecture.md: the marker lines of the folder graph are missing:\n%s\n%s" % (BEGIN, END),
              file=sys.stderr)
        return 1
    updated = doc[:begin] + "\n".join(block) + doc[end + len(END):]

    status = 0
    problems = [p for side in sides for p in side.mismatches(root)] + subfolder_layer_problems(root)
    for problem in problems:
        print(problem, file=sys.stderr)
        status = 1
    if updated != doc:
        if args.check:
            print("docs/architecture.md: the folder graph is stale; run tools/architecture/folder_graph.py", file=sys.stderr)
            status = 1
        else:
            with open(doc_path + ".tmp", "w", encoding="utf-8") as f:
                f.write(updated)
            os.replace(doc_path + ".tmp", doc_path)
    return status


if __name__ == "__main__":
    sys.exit(main())

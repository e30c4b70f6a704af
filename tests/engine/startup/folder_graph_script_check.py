#!/usr/bin/env python3
"""Checks tools/architecture/folder_graph.py on a small tree of its own: three engine folders and two app folders
whose CMake lists and includes each case changes, so that the check of the real tree (architecture.folder_graph)
is shown to fail where it must: a stale drawing, an include of a folder the list does not name, a name no source
includes, missing marker lines, an include that points up between the layered subfolders of a folder (or into the
folder's top), a subfolder outside their list, their order missing from the documentation; and that a run
without --check writes the drawing that --check then accepts.

    folder_graph_script_check.py <folder_graph.py> <work folder>
"""
import os
import shutil
import subprocess
import sys

BEGIN = "<!-- folder graph: written by tools/architecture/folder_graph.py from the CMake lists; do not edit by hand -->"
END = "<!-- end of folder graph -->"

# The tree every case starts from: top uses base and platform, base uses platform; app/pages uses app/platform.
# The drawing leaves out top --> platform (top reaches it through base), the table keeps it. base's subfolders are
# layers of their own (low < high); its top (text.h) sits above both and may include them.
TREE = {
    "cmake/OrvanTargets.cmake": "set(ORVAN_ENGINE_LAYERS platform base top)\nset(ORVAN_APP_LAYERS platform pages)\n"
                                "set(ORVAN_SUBFOLDER_LAYERS_base low high) # lowest first\n",
    "engine/platform/CMakeLists.txt": "orvan_engine_folder(platform LIBS dl)\n",
    "engine/platform/files.h": "#pragma once\n",
    "engine/base/CMakeLists.txt": "orvan_engine_folder(base USES platform)\n",
    "engine/base/text.h": "#pragma once\n#include \"platform/files.h\"\n#include \"base/high/names.h\"\n",
    "engine/base/low/numbers.h": "#pragma once\n// the numbers\n",
    "engine/base/high/names.h": "#pragma once\n#include \"base/low/numbers.h\"\n",
    "engine/base/high/names.cpp": "#include \"base/high/names.h\"\n#include \"base/low/numbers.h\"\n",
    "engine/top/CMakeLists.txt": "# the wiring list\norvan_engine_folder(top USES base platform LIBS m)\n",
    "engine/top/sub/list.cpp": "#include \"base/text.h\"\n  #  include \"platform/files.h\"\n#include <vector>\n",
    "app/platform/CMakeLists.txt": "orvan_app_folder(platform)\n",
    "app/platform/window.h": "#pragma once\n#include \"base/text.h\"\n",
    "app/pages/CMakeLists.txt": "orvan_app_folder(pages USES platform)\n",
    "app/pages/page.cpp": "#include \"app/platform/window.h\"\n#include \"top/sub/list.h\"\n",
    "docs/architecture.md": "# Architecture\n\nbefore\n\n%s\nold drawing\n%s\n\nafter\n\n    base/low < base/high\n" %
                            (BEGIN, END),
}


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        return f.read()


def run(script, root, *args):
    done = subprocess.run([sys.executable, script, "--root", root] + list(args), capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def make_stale(root):
    doc = read(root, "docs/architecture.md").replace("    top --> base\n", "    top --> platform\n")
    write(root, "docs/architecture.md", doc)


# Each case: its name, what it does to the freshly drawn tree, the status --check must give and the texts its
# report must hold; --check never changes docs/architecture.md.
CASES = [
    ("a drawn tree passes", lambda root: None, 0, []),
    ("a stale drawing fails", make_stale, 1, ["the folder graph is stale"]),
    # The build lets top include platform through base's uses; the list must still name it.
    ("an include of a folder the list does not name fails",
     lambda root: write(root, "engine/top/CMakeLists.txt", "orvan_engine_folder(top USES base LIBS m)\n"),
     1, ["engine/top includes platform (engine/top/sub/list.cpp) but its USES does not name it"]),
    ("a name no source includes fails",
     lambda root: write(root, "engine/base/text.h", "#pragma once\n// #include \"platform/files.h\"\n"),
     1, ["engine/base names platform under USES but no source of it includes platform"]),
    # An app folder's includes of engine folders are no uses of app folders.
    ("an app folder is held to its app includes",
     lambda root: write(root, "app/pages/page.cpp", "#include \"top/sub/list.h\"\n"),
     1, ["app/pages names platform under USES but no source of it includes platform"]),
    ("missing marker lines fail", lambda root: write(root, "docs/architecture.md", "# Architecture\n"),
     1, ["the marker lines of the folder graph are missing"]),
    ("an include that points up between subfolders fails",
     lambda root: write(root, "engine/base/low/numbers.h", "#pragma once\n// the names\n #include \"base/high/names.h\"\n"),
     1, ["engine/base/low/numbers.h:3 includes base/high/names.h, which lies above engine/base/low"]),
    ("an include of the folder's top from a subfolder fails",
     lambda root: write(root, "engine/base/high/names.cpp", "#include \"base/text.h\"\n"),
     1, ["engine/base/high/names.cpp:1 includes base/text.h, which lies above engine/base/high"]),
    ("a subfolder outside the list fails",
     lambda root: write(root, "engine/base/extra/more.h", "#pragma once\n#include \"base/low/numbers.h\"\n"),
     1, ["engine/base/extra is not in ORVAN_SUBFOLDER_LAYERS_base"]),
    ("a listed subfolder that is missing fails",
     lambda root: shutil.rmtree(os.path.join(root, "engine", "base", "low")) or
     write(root, "engine/base/high/names.h", "#pragma once\n"),
     1, ["ORVAN_SUBFOLDER_LAYERS_base names low, which is no subfolder of engine/base"]),
    ("the subfolders' order missing from the documentation fails",
     lambda root: write(root, "docs/architecture.md",
                        read(root, "docs/architecture.md").replace("base/low < base/high", "base/high < base/low")),
     1, ["docs/architecture.md must state the order of engine/base's subfolders", "base/low < base/high"]),
]


def main():
    script, work = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    shutil.rmtree(work, ignore_errors=True)
    base_root = os.path.join(work, "drawn")
    for rel, text in TREE.items():
        write(base_root, rel, text)
    status, report = run(script, base_root)
    expect(status == 0, "a tree whose lists match its includes is drawn with status 0, got %d: %s" % (status, report))
    doc = read(base_root, "docs/architecture.md")
    expect(doc.startswith("# Architecture\n\nbefore\n\n" + BEGIN) and
           doc.endswith(END + "\n\nafter\n\n    base/low < base/high\n"),
           "the drawing replaces only what lies between the marker lines:\n" + doc)
    for text in ["    top --> base\n", "    base --> platform\n", "    pages --> platform\n",
                 "| top | base, platform | - |\n", "| platform | - | top, base |\n", "| pages | platform | - |\n"]:
        expect(text in doc, "the drawing holds %r:\n%s" % (text, doc))
    expect("top --> platform" not in doc, "a use another path gives is left out of the drawing:\n" + doc)
    expect("old drawing" not in doc, "the old drawing is replaced:\n" + doc)
    status, report = run(script, base_root, "--uses")
    for text in ["engine/top USES base platform", "engine/base USES platform", "engine/platform USES\n",
                 "app/pages USES platform"]:
        expect(text in report, "--uses prints %r:\n%s" % (text, report))

    for name, change, want_status, want_texts in CASES:
        root = os.path.join(work, "case")
        shutil.rmtree(root, ignore_errors=True)
        shutil.copytree(base_root, root)
        change(root)
        before = read(root, "docs/architecture.md")
        status, report = run(script, root, "--check")
        expect(status == want_status, "%s: status %d, want %d: %s" % (name, status, want_status, report))
        for text in want_texts:
            expect(text in report, "%s: the report holds %r: %s" % (name, text, report))
        expect(read(root, "docs/architecture.md") == before, "%s: --check changes nothing" % name)

    # A stale drawing is mended by a run without --check.
    root = os.path.join(work, "case")
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(base_root, root)
    make_stale(root)
    status, report = run(script, root)
    expect(status == 0 and read(root, "docs/architecture.md") == doc,
           "a run without --check draws the stale drawing again: %d %s" % (status, report))

    for f in failures:
        print("FAILED: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

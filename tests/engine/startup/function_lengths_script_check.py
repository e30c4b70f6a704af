#!/usr/bin/env python3
"""Checks tools/architecture/function_lengths.py on sources of its own, so that the check of the real tree
(architecture.function_lengths) is shown to fail where it must: a plain function over 150 lines fails, one of 150
passes; a long switch, a long table and a long function of the allow list pass; an allow-list entry that is no
longer long fails; braces in strings, comments, character literals, raw strings and a constructor's initialiser
list do not move a function's measured length.

    function_lengths_script_check.py <function_lengths.py> <work folder>
"""
import os
import shutil
import subprocess
import sys


def plain(name, lines, extra=""):
    """A function of exactly `lines` lines (its name line to its closing brace)."""
    body = "".join("    total += %d;\n" % k for k in range(lines - 3))
    return "int %s(int total) {%s\n%s    return total;\n}\n" % (name, extra, body)


def switch(name, lines):
    cases = "".join("    case %d:\n        return %d;\n" % (k, k * 2) for k in range((lines - 5) // 2))
    text = "int %s(int c) {\n    switch (c) {\n%s    }\n    return 0;\n}\n" % (name, cases)
    return text


def table(name, lines):
    rows = "".join('    Registra("hook%d", %d);\n' % (k, k) for k in range(lines - 2))
    return "void %s() {\n%s}\n" % (name, rows)


TRICKY = (
    "TLector::TLector(int a) : x{a}, y(a) {\n"
    + "".join("    y += %d;\n" % k for k in range(150))
    + '    const char* s = "}}} {";\n'
    + "    char c = '}';\n"
    + "    // } a closing brace in a comment\n"
    + "    /* { and } */\n"
    + '    const char* r = R"x(}{)x";\n'
    + "    long big = 1'000'000;\n"
    + "}\n"
)

CASES = [
    # (name, files {path: text}, allow list text, expected status, texts the output must hold)
    ("a plain function over the limit fails",
     {"engine/base/a.cpp": plain("Larga", 151)}, "", 1, ["engine/base/a.cpp:1: Larga is 151 lines"]),
    ("a plain function of the limit passes",
     {"engine/base/a.cpp": plain("Justa", 150)}, "", 0, []),
    ("a long switch and a long table pass",
     {"app/pages/s.cpp": switch("Campo", 400) + table("Registra_Todo", 200)}, "", 0, []),
    ("an allowed long function passes",
     {"engine/routing/r.cpp": plain("TBusca::Expande", 200)}, "engine/routing/r.cpp TBusca::Expande  # its own rework\n",
     0, []),
    ("an allow-list entry that is no longer long fails",
     {"engine/routing/r.cpp": plain("TBusca::Expande", 90)}, "engine/routing/r.cpp TBusca::Expande  # its own rework\n",
     1, ["no longer a function over 150 lines"]),
    ("an allow-list entry without its reason is refused",
     {"engine/base/a.cpp": plain("Corta", 10)}, "engine/base/a.cpp Corta\n", 1, ["expected"]),
    ("braces in literals, comments and initialisers keep the length",
     {"engine/base/t.cpp": TRICKY}, "", 1, ["TLector::TLector is 158 lines"]),
    ("a member defined in its class is named with its class",
     {"engine/base/c.h": "class TCaja {\npublic:\n    " + plain("Pinta", 151).replace("\n", "\n    ") + "};\n"}, "", 1,
     ["TCaja::Pinta is 151 lines"]),
]


def main():
    script, work = sys.argv[1], sys.argv[2]
    failures = []
    for name, files, allowed, status, texts in CASES:
        root = os.path.join(work, "tree")
        shutil.rmtree(root, ignore_errors=True)
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        allow = os.path.join(work, "allowed.txt")
        with open(allow, "w", encoding="utf-8") as f:
            f.write(allowed)
        run = subprocess.run([sys.executable, script, "--check", "--root", root, "--allowed", allow],
                             capture_output=True, text=True)
        out = run.stdout + run.stderr
        if run.returncode != status:
            failures.append("%s: status %d, expected %d\n%s" % (name, run.returncode, status, out))
        for t in texts:
            if t not in out:
                failures.append("%s: the output lacks %r\n%s" % (name, t, out))
    # The listing names the marks.
    root = os.path.join(work, "tree")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "engine", "base"))
    with open(os.path.join(root, "engine", "base", "m.cpp"), "w", encoding="utf-8") as f:
        f.write(switch("Campo", 300) + table("Tabla", 200) + plain("Media", 120))
    run = subprocess.run([sys.executable, script, "--root", root, "--allowed", os.devnull], capture_output=True,
                         text=True)
    for t in ["switch   Campo", "table    Tabla", "120           Media"]:
        if t not in run.stdout:
            failures.append("listing: lacks %r\n%s" % (t, run.stdout))
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

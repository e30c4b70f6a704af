#!/usr/bin/env python3
"""Checks tools/format/check_format.sh and format_all.sh on a small tree of their own (the checkout's
.clang-format and scripts, a few sources), so that the check of every source in .ci/run is shown to fail where it
must: a planted file off the layout is named, and only it; a table between the guard comments, a file left out
of the layout and a file outside the source folders pass as they stand; named files check only those that are
sources; the formatter mends what the check named; without clang-format 14 the check says what to install.

    check_format_script_check.py <checkout> <work folder>
"""
import os
import shutil
import subprocess
import sys

LAID_OUT = "int Suma(int a, int b) {\n    return a + b;\n}\n"
OFF = "int  Suma( int a,int b ) {return a+b;}\n"
# A hand-aligned table the formatter would lay out one entry a line.
GUARDED = ("// clang-format off\n"
           "const int kTabla[] = {\n"
           "    1,   2,   3,\n"
           "    10,  20,  30,\n"
           "};\n"
           "// clang-format on\n")

TREE = {
    "engine/base/laid_out.cpp": LAID_OUT,
    "tests/engine/base/table_test.cpp": GUARDED,
    # Generated, and so left out of the layout (format_sources.sh).
    "engine/base/codepages_unicode_data.cpp": OFF,
    # Not under a source folder.
    "data/sample.cpp": OFF,
    "README.md": "not a source\n",
}


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8") as f:
        return f.read()


def run(root, script, *args, env=None):
    done = subprocess.run([os.path.join(root, "tools/format", script)] + list(args), cwd=root, env=env,
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def main():
    checkout, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    shutil.rmtree(work, ignore_errors=True)
    root = os.path.join(work, "tree")
    shutil.copytree(os.path.join(checkout, "tools/format"), os.path.join(root, "tools/format"))
    shutil.copy(os.path.join(checkout, ".clang-format"), root)
    for rel, text in TREE.items():
        write(root, rel, text)

    status, report = run(root, "check_format.sh")
    expect(status == 0, "a laid-out tree passes, got %d: %s" % (status, report))

    write(root, "app/pages/planted.cpp", OFF)
    status, report = run(root, "check_format.sh")
    expect(status == 1, "a planted file off the layout fails with 1, got %d: %s" % (status, report))
    expect("1 of 3 sources are not laid out" in report and "    app/pages/planted.cpp\n" in report,
           "the report names the planted file among the three sources: " + report)
    for other in ["laid_out.cpp", "table_test.cpp", "codepages_unicode_data.cpp", "sample.cpp"]:
        expect(other not in report, "the report names only the planted file, not %s: %s" % (other, report))
    expect("Fix: tools/format/format_all.sh" in report and "// clang-format off" in report,
           "the report says how to mend it: " + report)

    status, report = run(root, "check_format.sh", "README.md", "engine/base/laid_out.cpp", "data/sample.cpp")
    expect(status == 0, "named files check only those that are sources, got %d: %s" % (status, report))
    status, report = run(root, "check_format.sh", "app/pages/planted.cpp", "app/pages/missing.cpp")
    expect(status == 1 and "1 of 1 sources" in report, "a named source off the layout fails: %d %s" % (status, report))

    status, report = run(root, "format_all.sh")
    expect(status == 0, "the formatter runs, got %d: %s" % (status, report))
    expect(read(root, "app/pages/planted.cpp") == LAID_OUT, "the formatter lays out the planted file: %r"
           % read(root, "app/pages/planted.cpp"))
    expect(read(root, "tests/engine/base/table_test.cpp") == GUARDED, "a guarded table stays as it is")
    expect(read(root, "engine/base/codepages_unicode_data.cpp") == OFF and read(root, "data/sample.cpp") == OFF,
           "files that are not sources stay as they are")
    status, report = run(root, "check_format.sh")
    expect(status == 0, "the check accepts what the formatter wrote, got %d: %s" % (status, report))

    # A path holding every tool the scripts use but clang-format.
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    for tool in ["bash", "git", "sort", "grep", "sed", "xargs", "nproc", "realpath", "mktemp", "cat", "rm",
                 "dirname", "find"]:
        found = shutil.which(tool)
        if found:
            os.symlink(found, os.path.join(bin_dir, tool))
    env = dict(os.environ, PATH=bin_dir)
    for script in ["check_format.sh", "format_all.sh"]:
        status, report = run(root, script, env=env)
        expect(status == 2 and "apt-get install clang-format-14" in report,
               "%s without clang-format fails with 2 and says what to install, got %d: %s" % (script, status, report))

    for f in failures:
        print("FAILED: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The long functions of the engine and the program: a brace-matching scan of our own sources.

Every function body written at namespace or class scope in engine/ and app/ (.cpp and .h) is measured from the
line of its name to its closing brace; lambdas and local classes count in the function that holds them. A
function is marked as a table when most of its lines are rows (brace rows "{...}," or calls of one and the same
name, as a registration list is) and as a switch when one switch statement with many case labels is most of
it: both read as a list, one entry a line, and splitting them would only scatter the list.

    tools/architecture/function_lengths.py            lists every function over 100 lines (file, line, name,
                                                      length, mark), longest first
    tools/architecture/function_lengths.py --check    status 1 when a function over 150 lines is neither a table
                                                      nor a switch nor in the allow list
                                                      (long_functions_allowed.txt, each entry with its reason),
                                                      or when an entry there is no longer such a function

The scan knows C++ well enough for our sources (comments, strings, raw strings, character literals, digit
separators, preprocessor lines, constructor initialiser lists with braces); it is not a parser, and a body it
cannot place is left out rather than guessed. The test architecture.function_lengths runs --check;
architecture.function_lengths_script checks the scan on sources of its own.
"""
import argparse
import os
import re
import sys

LIST_OVER = 100
LIMIT = 150
SUFFIXES = (".cpp", ".h")
FOLDERS = ("engine", "app")

# Functions over the limit that stay whole for now, one a line: "<path> <name>  # reason".
ALLOWED_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "long_functions_allowed.txt")

CONTROL = {"if", "for", "while", "switch", "catch", "do", "else", "try", "return", "sizeof", "alignof",
           "decltype", "noexcept", "requires"}
TYPE_WORDS = ("namespace", "class", "struct", "union", "enum")


TOKENS = re.compile(
    r"(?P<pre>^[ \t]*#(?:\\\n|[^\n])*)"              # a preprocessor line with its continuations
    r"|(?P<line>//[^\n]*)"
    r"|(?P<block>/\*.*?(?:\*/|\Z))"
    r"|(?P<raw>\bR\"(?P<delim>[^(\s\"]*)\(.*?\)(?P=delim)\")"
    r"|(?P<number>\b\d[\w'.]*)"                      # digit separators (1'000) are no character literal
    r"|(?P<string>\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*')",
    re.S | re.M)


def strip_source(text):
    """The text with comments, string and character literals and preprocessor lines blanked (newlines kept)."""

    def blank(m):
        kind = m.lastgroup if m.lastgroup != "delim" else "raw"
        if kind == "number":
            return m.group(0)
        lines = "\n" * m.group(0).count("\n")
        return ('""' + lines) if kind in ("raw", "string") else lines

    return TOKENS.sub(blank, text)


def matching(text, i, open_c, close_c):
    """The index just past the bracket that closes the one at i."""
    depth = 0
    brackets = re.compile(re.escape(open_c) + "|" + re.escape(close_c))
    for m in brackets.finditer(text, i):
        depth += 1 if m.group(0) == open_c else -1
        if depth == 0:
            return m.end()
    return len(text)


def closing_table(text):
    """For every ( and { of the text, the index just past the bracket that closes it."""
    table, stack = {}, []
    for m in re.finditer(r"[(){}]", text):
        c = m.group(0)
        if c in "({":
            stack.append(m.start())
        elif stack:
            table[stack.pop()] = m.end()
    for i in stack:
        table[i] = len(text)
    return table


def function_name(head):
    """The name of the function whose head (text from the previous statement to its body) is given, or None."""
    # Drop what follows the parameter list: qualifiers, a trailing return type, an initialiser list.
    depth = 0
    close = None
    for k, c in enumerate(head):
        if c == "(":
            if depth == 0 and close is not None and head[close + 1:k].strip().startswith(":"):
                break  # an initialiser list's member begins
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                close = k
                after = head[k + 1:]
                if not re.match(r"\s*(const|noexcept|override|final|mutable|volatile|&|&&|\s)*"
                                r"(->|:|$|noexcept\s*\(|requires\b)", after):
                    close = None
                break
    if close is None:
        return None
    open_k = head.rfind("(", 0, close)
    depth = 0
    for k in range(close, -1, -1):
        if head[k] == ")":
            depth += 1
        elif head[k] == "(":
            depth -= 1
            if depth == 0:
                open_k = k
                break
    before = head[:open_k].rstrip()
    m = re.search(r"((?:[A-Za-z_]\w*\s*(?:<[^<>;{}()]*>)?\s*::\s*)*(?:operator\s*(?:\(\)|[^\s(]+)|~?[A-Za-z_]\w*))$",
                  before)
    if not m:
        return None
    name = re.sub(r"\s+", "", m.group(1))
    last = name.split("::")[-1]
    if last in CONTROL or re.search(r"=\s*$", before[:m.start()]) and not name.startswith("operator"):
        return None
    if "[" in before[m.start() - 1:m.start()] or re.search(r"\]\s*$", before):
        return None
    return name


def scan(text):
    """The functions of one source: (name, first line, last line, body text)."""
    stripped = strip_source(text)
    found = []
    n = len(stripped)
    closes = closing_table(stripped)
    interesting = re.compile(r"[;{}(]")

    def walk(start, end, owner):
        # A scope whose bodies may hold functions: namespace, class (owner: its name), or the file itself.
        head_start = start
        i = start
        while i < end:
            m = interesting.search(stripped, i, end)
            if not m:
                break
            i = m.start()
            c = m.group(0)
            if c in ";}":
                head_start = i + 1
                i += 1
            elif c == "(":
                i = closes.get(i, n)
            else:
                head = stripped[head_start:i]
                close = closes.get(i, n)
                words = re.findall(r"[A-Za-z_]\w*", head)
                name = function_name(head)
                if name is not None and re.search(r"\)\s*(?:noexcept\s*)?:[^;]*[\w>]\s*$", head):
                    # A member initialised with braces in a constructor's initialiser list: the head goes on.
                    i = close
                    continue
                if name is not None:
                    first = stripped.count("\n", 0, head_start + len(head) - len(head.lstrip())) + 1
                    name_at = head.rfind(name.split("::")[-1].replace("operator", "operator"))
                    if name_at >= 0:
                        first = stripped.count("\n", 0, head_start + name_at) + 1
                    last = stripped.count("\n", 0, close - 1) + 1
                    found.append((owner + name, first, last, stripped[i:close]))
                elif any(w in TYPE_WORDS for w in words) or re.fullmatch(r'\s*extern\s*""\s*', head):
                    kind = re.search(r"\b(class|struct|union)\s+([^:{]*)", head)
                    inner = owner
                    if kind:
                        names = [w for w in re.findall(r"[A-Za-z_]\w*", kind.group(2)) if w != "final"]
                        if names:
                            inner = owner + names[-1] + "::"
                    walk(i + 1, close - 1, inner)
                i = close
                head_start = i

    walk(0, n, "")
    return found


def mark(body):
    """'table', 'switch' or '' for a function body."""
    lines = [ln.strip() for ln in body.split("\n")]
    lines = [ln for ln in lines if ln and ln not in ("{", "}", "};", "},")]
    if not lines:
        return ""
    rows = sum(1 for ln in lines if re.match(r"^\{.*\},?$", ln) or re.match(r"^[A-Z_][A-Z0-9_]*\(.*\)\s*$", ln))
    calls = {}
    for ln in lines:
        m = re.match(r"^([A-Za-z_][\w:.>-]*)\s*\(", ln)
        if m:
            calls[m.group(1)] = calls.get(m.group(1), 0) + 1
    same_call = max(calls.values()) if calls else 0
    if max(rows, same_call) >= 0.6 * len(lines):
        return "table"
    # The largest switch: its share of the lines and its case labels.
    for m in re.finditer(r"\bswitch\s*\(", body):
        k = matching(body, m.end() - 1, "(", ")")
        while k < len(body) and body[k] in " \t\n":
            k += 1
        if k >= len(body) or body[k] != "{":
            continue
        end = matching(body, k, "{", "}")
        inner = body[k:end]
        cases = len(re.findall(r"\b(case\b[^:]*|default\s*):(?!:)", inner))
        inner_lines = sum(1 for ln in inner.split("\n") if ln.strip())
        if cases >= 20 and inner_lines >= 0.6 * len(lines):
            return "switch"
    return ""


def read_allowed(path):
    """The allow list: {(path, name): reason}; every entry must give its reason."""
    allowed = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text, _, reason = line.partition("#")
            words = text.split()
            if not words:
                continue
            if len(words) != 2 or not reason.strip():
                raise SystemExit("%s:%d: expected \"<path> <name>  # reason\"" % (path, number))
            allowed[(words[0], words[1])] = reason.strip()
    return allowed


def functions(root):
    """Every function over LIST_OVER lines: (length, path, first line, name, mark)."""
    result = []
    for folder in FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for f in sorted(filenames):
                if not f.endswith(SUFFIXES):
                    continue
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as src:
                    text = src.read()
                for name, first, last, body in scan(text):
                    length = last - first + 1
                    if length > LIST_OVER:
                        result.append((length, rel, first, name, mark(body)))
    result.sort(key=lambda r: (-r[0], r[1], r[2]))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--allowed", default=ALLOWED_FILE, help="the allow list (default: %(default)s)")
    args = parser.parse_args()
    allowed = read_allowed(args.allowed)
    found = functions(args.root)
    if not args.check:
        for length, rel, first, name, kind in found:
            print("%5d  %-8s %s  %s:%d" % (length, kind, name, rel, first))
        over = [r for r in found if r[0] > LIMIT]
        print("%d over %d lines, %d over %d (%d of them neither a table nor a switch)"
              % (len(found), LIST_OVER, len(over), LIMIT, sum(1 for r in over if not r[4])))
        return 0
    seen = set()
    failures = []
    for length, rel, first, name, kind in found:
        if length <= LIMIT or kind:
            continue
        if (rel, name) in allowed:
            seen.add((rel, name))
            continue
        failures.append("%s:%d: %s is %d lines (over %d): split it along its steps" % (rel, first, name, length, LIMIT))
    for rel, name in sorted(set(allowed) - seen):
        failures.append("%s: %s is in the allow list but is no longer a function over %d lines: take it out"
                        % (rel, name, LIMIT))
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

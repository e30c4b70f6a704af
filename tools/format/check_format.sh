#!/usr/bin/env bash
# Checks that our C++ sources are laid out as clang-format lays them out (.clang-format at the top; the sources
# and the files left out: format_sources.sh). Run by .ci/run over every source; named files check only those
# of them that are sources. Exits 0 when all are laid out, 1 naming those that are not, 2 without clang-format 14.
#   tools/format/check_format.sh                                 every source
#   tools/format/check_format.sh $(git diff --name-only main)    the files a branch changed
#   ORVAN_JOBS=2 tools/format/check_format.sh                    fewer formatter processes at once
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/format/format_sources.sh"
find_clang_format || exit 2

select_sources "$@"
[ ${#files[@]} -gt 0 ] || exit 0

# clang-format's dry run writes one "file:line:column: error: code should be clang-formatted" per change it
# would make. The files go in batches, as many at once as there are processors, each batch writing to a file of
# its own (processes writing one pipe at once mix their lines); a batch that failed without naming a change
# failed for another reason (a file it could not read, a crash) and is shown whole.
cd "$root"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "${ORVAN_JOBS:-$(nproc)}" bash -c \
    'out=$(mktemp "$0/d.XXXXXX"); "$1" --dry-run -Werror "${@:2}" > /dev/null 2> "$out" || echo $? > "$out.rc"' \
    "$work" "$clang_format" || true
mapfile -t off < <(cat "$work"/d.?????? |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
status=0
for rc in "$work"/*.rc; do
    [ -e "$rc" ] || continue
    if ! grep -q 'code should be clang-formatted' "${rc%.rc}"; then
        echo "$clang_format failed:" >&2
        cat "${rc%.rc}" >&2
        status=1
    fi
done
if [ ${#off[@]} -gt 0 ]; then
    echo "${#off[@]} of ${#files[@]} sources are not laid out as clang-format lays them out:" >&2
    printf '    %s\n' "${off[@]}" >&2
    echo "Fix: tools/format/format_all.sh FILE... (a table laid out by hand goes between" \
        "// clang-format off and // clang-format on; docs/building-and-testing.md)" >&2
    status=1
fi
exit "$status"

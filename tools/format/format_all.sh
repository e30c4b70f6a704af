#!/usr/bin/env bash
# Lays out our C++ sources (or the named files that are sources) as clang-format does, in place: what
# check_format.sh then accepts. A table laid out by hand stays as it is between "// clang-format off" and
# "// clang-format on". Exits 2 without clang-format 14.
#   tools/format/format_all.sh                   every source
#   tools/format/format_all.sh engine/base/x.cpp  one file
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/format/format_sources.sh"
find_clang_format || exit 2

select_sources "$@"
[ ${#files[@]} -gt 0 ] || exit 0
cd "$root"
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "${ORVAN_JOBS:-$(nproc)}" "$clang_format" -i

# Shared by check_format.sh and format_all.sh (sourced, with $root the checkout): which files are our C++
# sources, and the one clang-format that lays them out.

# Our sources: the .h and .cpp files under these folders.
format_folders=(engine app tests tools bench)
# Left out of the layout, each with its reason.
format_excluded=(
    # Written by tools/codepages/make_unicode_maps.py from the Unicode character database: made again, never edited.
    engine/base/codepages_unicode_data.cpp
)

# Prints the sources relative to $root, one a line: in a git checkout the files it tracks or would add (so a new
# file is checked before its first commit), elsewhere the files on disk outside the build folders.
format_sources() {
    local top
    top=$(git -C "$root" rev-parse --show-toplevel 2>/dev/null || true)
    {
        if [ "$top" = "$root" ]; then
            local patterns=() f
            for f in "${format_folders[@]}"; do patterns+=("$f/*.h" "$f/*.cpp"); done
            git -C "$root" ls-files --cached --others --exclude-standard -- "${patterns[@]}"
        else
            local present=() f
            for f in "${format_folders[@]}"; do [ -d "$root/$f" ] && present+=("$f"); done
            [ ${#present[@]} -eq 0 ] || (cd "$root" && find "${present[@]}" -type f \( -name '*.h' -o -name '*.cpp' \))
        fi
    } | sort -u | grep -vxF -f <(printf '%s\n' "${format_excluded[@]}") | while IFS= read -r f; do
        [ -f "$root/$f" ] && printf '%s\n' "$f"
    done
}

# Sets $clang_format to clang-format 14 (Debian's clang-format-14): .clang-format was tuned with it, and other
# versions lay some constructs out otherwise. Without it says what to install and fails.
find_clang_format() {
    local c
    for c in clang-format-14 clang-format; do
        if command -v "$c" > /dev/null && "$c" --version 2>/dev/null | grep -q 'version 14\.'; then
            clang_format=$c
            return 0
        fi
    done
    echo "clang-format 14 is not installed: apt-get install clang-format-14 (tools/debian-packages.txt)" >&2
    return 1
}

# Sets $files to every source, or to those of the named files (paths from the working folder) that are sources.
select_sources() {
    local sources f
    mapfile -t sources < <(format_sources)
    files=()
    if [ $# -eq 0 ]; then
        files=("${sources[@]}")
        return 0
    fi
    local -A is_source=()
    for f in "${sources[@]}"; do is_source[$f]=1; done
    for f in "$@"; do
        [ -e "$f" ] || continue
        f=$(realpath --relative-to="$root" "$f")
        if [ -n "${is_source[$f]:-}" ]; then files+=("$f"); fi
    done
}

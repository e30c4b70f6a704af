#!/usr/bin/env bash
# Shared by run.sh, test.sh and tools/bench.sh: installs the Debian packages of tools/debian-packages.txt
# that are missing (sudo only when not root), then configures and builds into the given folder. Quiet
# unless something fails: the configure and build output go to configure.log and build.log in the build
# folder, and a failure shows the end of the log. On a terminal one line shows the build's progress.
#   tools/setup.sh <build-dir> <build-type> [cmake options...]   (ORVAN_JOBS limits parallel compiles,
#   ORVAN_BUILD_TARGETS builds the targets named instead of all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builddir=$1; shift
buildtype=$1; shift

# The end of a log after a failure, and where the whole log is.
show_failure() {
    echo "$1 failed; the end of $2:" >&2
    tail -n 60 "$2" >&2
    exit 1
}

mapfile -t wanted < <(grep -Ev '^\s*(#|$)' "$root/tools/debian-packages.txt")
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing Debian packages: ${missing[*]}"
    apt_log=$(mktemp)
    trap 'rm -f "$apt_log"' EXIT
    if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"; } \
        > "$apt_log" 2>&1; then
        show_failure "Installing the packages" "$apt_log"
    fi
fi

mkdir -p "$builddir"
# A build folder is configured again when the options asked differ from those it was configured with (an
# older run.sh's release folder, say, built the tests and benchmarks too); with the same options ninja
# alone decides what is out of date.
options="$buildtype $*"
stamp="$builddir/setup-options.txt"
if [ ! -f "$builddir/build.ninja" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$options" ]; then
    cmake -S "$root" -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE="$buildtype" "$@" > "$builddir/configure.log" 2>&1 ||
        show_failure "Configuring" "$builddir/configure.log"
    printf '%s\n' "$options" > "$stamp"
fi

# Ninja's "[done/total]" lines become one line that updates in place; nothing when not on a terminal.
progress() {
    if [ -t 1 ]; then
        local line
        while IFS= read -r line; do
            [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] && printf '\r  building: %s of %s steps' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
        done
        printf '\r\033[K'
    else
        cat > /dev/null
    fi
}

log="$builddir/build.log"
# ORVAN_BUILD_TARGETS names the targets to build (blank separated) instead of all of them.
# shellcheck disable=SC2086
if ! cmake --build "$builddir" -j "${ORVAN_JOBS:-$(nproc)}" ${ORVAN_BUILD_TARGETS:+--target $ORVAN_BUILD_TARGETS} 2>&1 |
    tee "$log" | progress; then
    show_failure "Building" "$log"
fi
warnings=$(grep -c 'warning:' "$log" || true)
if [ "$warnings" -gt 0 ]; then
    echo "The build gave $warnings compiler warnings: see $log" >&2
fi

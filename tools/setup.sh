#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages of tools/debian-packages.txt that are
# missing (sudo only when not root), then configures and builds into the given folder.
#   tools/setup.sh <build-dir> <build-type> [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builddir=$1; shift
buildtype=$1; shift

mapfile -t wanted < <(grep -Ev '^\s*(#|$)' "$root/tools/debian-packages.txt")
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)
if [ ! -f "$builddir/build.ninja" ]; then
    cmake -S "$root" -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE="$buildtype" "$@"
fi
cmake --build "$builddir" -j "$jobs"

#!/usr/bin/env bash
# Remakes the picture fixtures of tests/engine/model/elements/attachments_test.cpp with ImageMagick (convert).
# The bottom-up and top-down bitmaps and the broken files are built by the test itself.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 32x32 xc:red icon32.png
convert -size 100x100 gradient:blue-white small100.png
convert -size 200x150 gradient:green-black -quality 80 big200x150.jpg

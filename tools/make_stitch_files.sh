#!/usr/bin/env bash
# Makes the specialty stitches in resources/Stitches (the build copies them
# beside the program, where the specialty panel lists them): builds the small
# maker tools/make_stitch_files.cpp on the program's library and runs it.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
tm_build tm_make_stitch_files
mkdir -p "$TM_ROOT/resources/Stitches"
"$TM_BUILD/tm_make_stitch_files" "$TM_ROOT/resources/Stitches"
ls -l "$TM_ROOT/resources/Stitches"

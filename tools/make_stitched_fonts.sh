#!/usr/bin/env bash
# Makes the stitched fonts in resources/Fonts (the build copies them beside the
# program, where the text panel lists them): builds the small maker
# tools/make_stitched_fonts.cpp on the program's library and runs it. The
# fonts are drawn from DejaVu (package fonts-dejavu-core) and Liberation
# (fonts-liberation); resources/Fonts/SOURCES.txt names them and their
# licences.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
tm_build tm_make_stitched_fonts
mkdir -p "$TM_ROOT/resources/Fonts"
"$TM_BUILD/tm_make_stitched_fonts" "$TM_ROOT/resources/Fonts"
ls -l "$TM_ROOT/resources/Fonts"

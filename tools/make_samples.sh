#!/usr/bin/env bash
# Makes the sample patterns in resources/Designs (the build copies them beside
# the program, where File > Open more > Sample pattern looks): builds the
# small maker tools/make_samples.cpp on the program's library and runs it.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
tm_build tm_make_samples
mkdir -p "$TM_ROOT/resources/Designs"
"$TM_BUILD/tm_make_samples" "$TM_ROOT/resources/Designs"
ls -l "$TM_ROOT/resources/Designs"

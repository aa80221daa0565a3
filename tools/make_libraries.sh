#!/usr/bin/env bash
# Makes the motif libraries in resources/Libraries and the charm libraries
# with their pictures in resources/Charms (the build copies both beside the
# program, where the library panel of the motif and charm tools looks):
# builds the small maker tools/make_libraries.cpp on the program's library and
# runs it.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
tm_build tm_make_libraries
"$TM_BUILD/tm_make_libraries" "$TM_ROOT/resources"
ls -l "$TM_ROOT/resources/Libraries" "$TM_ROOT/resources/Charms"

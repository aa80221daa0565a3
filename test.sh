#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
tm_install_missing
tm_build
cd "$TM_BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 120

# The tests of the label "sanitize" (the readers and the conversions) again,
# built with the sanitizers in a folder of their own; TM_SANITIZE=0 leaves
# them out.
if [ "${TM_SANITIZE:-1}" != 0 ]; then
  TM_BUILD="$TM_BUILD-sanitize" TM_CMAKE_ARGS="-DTM_SANITIZE=ON ${TM_CMAKE_ARGS:-}" tm_build
  cd "$TM_BUILD-sanitize"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -L sanitize -j "$(nproc 2>/dev/null || echo 2)" --timeout 300
fi

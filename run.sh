#!/usr/bin/env bash
# Installs what is missing, builds the editor and the folders beside it
# (not the tests and benchmarks: test.sh builds those), and starts it.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
tm_install_missing
tm_build ThreadmoorEdt resources
exec "$TM_BUILD/ThreadmoorEdt" "$@"

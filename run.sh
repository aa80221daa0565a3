#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
tm_install_missing
tm_build
exec "$TM_BUILD/ThreadmoorEdt" "$@"

#!/usr/bin/env bash
# Installs what the build needs (Debian 12), then configures and builds into build/.
# Sourced by run.sh and test.sh.
set -euo pipefail

TM_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TM_BUILD="${TM_BUILD:-$TM_ROOT/build}"

# The compiler cache: paths are taken relative to the checkout, so that a
# fresh clone in another folder hits what an earlier build compiled; the
# precompiled headers need the sloppiness ccache documents for them.
export CCACHE_BASEDIR="$TM_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"

tm_packages=(cmake ninja-build g++ pkg-config ccache qt6-base-dev libgl-dev
  libfreeimage-dev libjpeg62-turbo-dev zlib1g-dev libarchive-dev libgtest-dev libbenchmark-dev 7zip gifsicle
  python3 python3-fonttools fonts-liberation fonts-dejavu-core xvfb xauth xdotool x11-apps x11-utils openbox
  qpdf poppler-utils mupdf-tools python3-pypdf fonts-urw-base35 python3-ezdxf xclip)

tm_install_missing() {
  local missing=()
  for p in "${tm_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Configures and builds; with target names, only those targets and what they
# need (run.sh builds the editor alone, test.sh everything).
tm_build() {
  local jobs
  jobs="${TM_JOBS:-$(nproc 2>/dev/null || echo 2)}"
  cmake -S "$TM_ROOT" -B "$TM_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TM_CMAKE_ARGS:-} >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build "$TM_BUILD" -j "$jobs" --target "$@"
  else
    cmake --build "$TM_BUILD" -j "$jobs"
  fi
}

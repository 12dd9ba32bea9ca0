#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh release|sanitize
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
. "$here/common.sh"

kind=${1:-release}
case "$kind" in
  release)  flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  # The engine and its foundation under AddressSanitizer and UndefinedBehaviorSanitizer; -O1 with
  # line tables only builds in half the time of -O2 -g, and the reports still name file and line.
  sanitize) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                   "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" -DVELUMO_ENGINE_ONLY=ON
                   -DVELUMO_SANITIZE=address,undefined) ;;
  *) echo "usage: scripts/build.sh release|sanitize" >&2; exit 2 ;;
esac

dir="$root/build/$kind"
if [ ! -f "$dir/build.ninja" ]; then
  step "configuring build/$kind" "See CMake's message above; ./scripts/setup.sh installs what the build needs"
  cmake -S "$root" -B "$dir" -G Ninja -DMUPDF_PREFIX="$MUPDF_PREFIX" "${flags[@]}" >/dev/null
elif ! grep -qx "MUPDF_PREFIX:[A-Z]*=$MUPDF_PREFIX" "$dir/CMakeCache.txt"; then
  # MuPDF's patch set changed: look MuPDF up again in its new prefix.
  step "configuring build/$kind for $MUPDF_PREFIX" "Run ./scripts/setup.sh, which builds MuPDF there"
  cmake -S "$root" -B "$dir" -U __pkg_config_checked_MUPDF -DMUPDF_PREFIX="$MUPDF_PREFIX" >/dev/null
fi
step "building build/$kind" "See the compiler's message above"
# VELUMO_BUILD_JOBS limits the compilers run at once (a machine shared with other builds).
cmake --build "$dir" -j"${VELUMO_BUILD_JOBS:-$(nproc)}"

#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh release|sanitize
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
. "$here/common.sh"

kind=${1:-release}
case "$kind" in
  release)  flags=(-DCMAKE_BUILD_TYPE=Release) ;;
  # The engine and its foundation under AddressSanitizer and UndefinedBehaviorSanitizer.
  sanitize) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUMO_ENGINE_ONLY=ON -DVELUMO_SANITIZE=address,undefined) ;;
  *) echo "usage: scripts/build.sh release|sanitize" >&2; exit 2 ;;
esac

dir="$root/build/$kind"
if [ ! -f "$dir/build.ninja" ]; then
  step "configuring build/$kind" "See CMake's message above; ./scripts/setup.sh installs what the build needs"
  cmake -S "$root" -B "$dir" -G Ninja -DMUPDF_PREFIX="$MUPDF_PREFIX" "${flags[@]}" >/dev/null
fi
step "building build/$kind" "See the compiler's message above"
cmake --build "$dir" -j"$(nproc)"

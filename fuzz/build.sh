#!/usr/bin/env bash
# Builds the fuzz targets into build/fuzz: clang, libFuzzer and AddressSanitizer, over a MuPDF
# built the same way (scripts/build-mupdf.sh fuzz, once per machine). Needs clang (see README).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/common.sh"

command -v clang++ >/dev/null || { echo "fuzz/build.sh needs clang: sudo apt-get install clang" >&2; exit 1; }
"$root/scripts/build-mupdf.sh" fuzz
dir="$root/build/fuzz"
if [ ! -f "$dir/build.ninja" ]; then
  step "configuring build/fuzz" "See CMake's message above"
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELUMO_ENGINE_ONLY=ON -DVELUMO_FUZZ=ON -DVELUMO_SANITIZE=address -DMUPDF_PREFIX="$MUPDF_FUZZ_PREFIX" >/dev/null
fi
step "building the fuzz targets" "See the compiler's message above"
cmake --build "$dir" -j"$(nproc)" --target open_render_fuzzer text_fuzzer search_fuzzer save_fuzzer

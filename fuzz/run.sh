#!/usr/bin/env bash
# Runs one fuzz target for SECONDS, seeded with the shared corpus's PDFs up to the input size limit.
# Usage: fuzz/run.sh open_render_fuzzer|text_fuzzer|search_fuzzer|save_fuzzer SECONDS [libFuzzer options]
# What it finds is kept in build/fuzz/runs/TARGET/ (the grown corpus in corpus/, crash-* and
# timeout-* files beside it). Reproduce one: build/fuzz/fuzz/TARGET FILE
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: fuzz/run.sh TARGET SECONDS [libFuzzer options]" >&2; exit 2; }
target=$1 seconds=$2
shift 2
binary="$root/build/fuzz/fuzz/$target"
[ -x "$binary" ] || { echo "$binary is missing: run fuzz/build.sh first" >&2; exit 1; }

max_len=524288  # bytes; larger seeds are left out rather than cut
shared="${VELUMO_SHARED_DIR:-$root/../shared}"
runs="$root/build/fuzz/runs/$target"
mkdir -p "$runs/corpus" "$runs/seeds"
# Left out: a form whose field appearances MuPDF builds up one glyph at a time; AddressSanitizer's
# realloc copies on every step, so its first page takes 100 s here (0.3 s in a release build) and
# would end every run as a timeout.
find "$shared/corpus" "$shared/fixtures-tr" -name '*.pdf' -size -$((max_len / 1024))k \
  ! -name acrobat-all-field-types.pdf -exec ln -sf {} "$runs/seeds/" \; 2>/dev/null || true

cd "$runs"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$root/fuzz/leaks.supp
# Instrumented, MuPDF reads a damaged page's text 20-30 times slower than a release build: a
# minute here is a few seconds for a user.
exec "$binary" -max_len=$max_len -timeout=60 -rss_limit_mb=2048 -max_total_time="$seconds" \
  -print_final_stats=1 "$@" corpus seeds

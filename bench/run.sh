#!/usr/bin/env bash
# Every benchmark beside MuPDF's, poppler's, qpdf's, Ghostscript's and tesseract's own tools, in
# one run, printed as a table of ratios (bench/compare.py says how each is measured).
#   bench/run.sh [--runs N] [--heavy-runs N] [--only TEXT]
# Build first (./scripts/build.sh release). Run it on a quiet machine: it measures wall time.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/common.sh"
step "measuring" "Build first with ./scripts/build.sh release"
exec python3 "$root/bench/compare.py" --build "$root/build/release" --mupdf "$MUPDF_PREFIX" \
  --shared "$root/../shared" "$@"

# Sourced by the project's scripts: where things live on this machine, and how a failure is told.
# MuPDF is built once per machine into a prefix outside the source tree and reused.
MUPDF_VERSION=1.25.1
MUPDF_DEBIAN_VERSION=1.25.1+ds1-6+deb13u1
if [ -z "${VELUMO_DEPS:-}" ]; then
  if [ "$(id -u)" -eq 0 ]; then VELUMO_DEPS=/opt/velumo-deps; else VELUMO_DEPS="$HOME/.cache/velumo-deps"; fi
fi
# The prefix names the patch set (scripts/mupdf-patches) too: a machine whose build lacks a patch
# builds again into a new prefix instead of reusing the old one.
MUPDF_PATCHES="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/mupdf-patches"
MUPDF_PATCH_SET=$(cat "$MUPDF_PATCHES"/*.patch | sha256sum | cut -c1-8)
MUPDF_PREFIX="$VELUMO_DEPS/mupdf-$MUPDF_DEBIAN_VERSION-p$MUPDF_PATCH_SET"
# The same MuPDF built with clang, AddressSanitizer and libFuzzer's coverage, for fuzz/ only.
MUPDF_FUZZ_PREFIX="$MUPDF_PREFIX-fuzz"
export VELUMO_DEPS MUPDF_PREFIX MUPDF_FUZZ_PREFIX

# Each step that can fail names itself first: `step "what it does" "what to do if it fails"`.
# Under `set -e` a failing command would end the script without a word; the trap says which step
# failed and what to do, in one line on the standard error stream.
step() { VELUMO_STEP=$1; VELUMO_HINT=${2:-}; }
on_step_error() {
  local status=$?
  echo "${0##*/}: failed while ${VELUMO_STEP:-starting} (exit status $status)${VELUMO_HINT:+. $VELUMO_HINT}" >&2
  exit "$status"
}
set -E
trap on_step_error ERR

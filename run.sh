#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the editor: ./run.sh [file.pdf]
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
step "setting up" "See the message above"
./scripts/setup.sh
step "building" "See the message above"
./scripts/build.sh release >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on; start it under a virtual one: xvfb-run -a ./run.sh ${*:-[file.pdf]}"
  exit 1
fi
exec build/release/src/app/velumo "$@"

#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the editor: ./run.sh [file.pdf]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/build.sh release >/dev/null

editor=build/release/src/app/velumo
if [ ! -x "$editor" ]; then
  echo "The editor window is not built yet; showing the file with velumo-cli info instead."
  [ $# -gt 0 ] || { build/release/src/cli/velumo-cli --help; exit 0; }
  exec build/release/src/cli/velumo-cli info "$1"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on; start it under a virtual one: xvfb-run -a ./run.sh ${*:-[file.pdf]}"
  exit 1
fi
exec "$editor" "$@"

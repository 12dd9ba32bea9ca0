#!/usr/bin/env bash
# Installs what the project needs and is missing: Debian packages, MuPDF 1.25.1, the program font.
# Quiet and quick when everything is in place; run by ./run.sh and ./test.sh.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
. "$here/common.sh"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

step "reading scripts/packages.txt"
wanted=$(grep -v -E '^\s*(#|$)' "$here/packages.txt")
missing=()
for p in $wanted; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  step "installing Debian packages (${missing[*]})" \
    "Check the network and the apt sources (apt-get update as root must work), then run again"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends --no-upgrade "${missing[@]}" >/dev/null
fi

# The system's MuPDF 1.21 must not be picked up by accident.
if dpkg-query -W -f='${Status}' libmupdf-dev 2>/dev/null | grep -q 'install ok installed'; then
  echo "Removing libmupdf-dev 1.21 (the project builds MuPDF 1.25.1)"
  step "removing libmupdf-dev" "Remove it by hand as root: apt-get remove libmupdf-dev"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq libmupdf-dev >/dev/null
fi

step "building MuPDF $MUPDF_VERSION" "See the messages above; remove $MUPDF_PREFIX and run again"
"$here/build-mupdf.sh"

font="$root/assets/fonts/NotoSans-Regular.ttf"
if [ ! -f "$font" ]; then
  step "copying the program font" "Install the Debian package fonts-noto-core"
  mkdir -p "$(dirname "$font")"
  cp /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf "$font"
fi

# One test checks that PDF output ignores a Turkish numeric locale.
if ! locale -a 2>/dev/null | grep -qi '^tr_TR\.utf-\?8$'; then
  step "generating the Turkish locale tr_TR.UTF-8" "Install the Debian package locales"
  as_root localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
fi

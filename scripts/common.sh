# Sourced by the project's scripts: where things live on this machine.
# MuPDF is built once per machine into a prefix outside the source tree and reused.
MUPDF_VERSION=1.25.1
MUPDF_DEBIAN_VERSION=1.25.1+ds1-6+deb13u1
if [ -z "${VELUMO_DEPS:-}" ]; then
  if [ "$(id -u)" -eq 0 ]; then VELUMO_DEPS=/opt/velumo-deps; else VELUMO_DEPS="$HOME/.cache/velumo-deps"; fi
fi
MUPDF_PREFIX="$VELUMO_DEPS/mupdf-$MUPDF_DEBIAN_VERSION"
export VELUMO_DEPS MUPDF_PREFIX

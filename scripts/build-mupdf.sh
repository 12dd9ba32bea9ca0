#!/usr/bin/env bash
# Builds MuPDF 1.25.1 as static libraries from Debian's own source package (trixie), with the
# patches of scripts/mupdf-patches, against bookworm's system libraries, and installs it into
# $MUPDF_PREFIX with a mupdf.pc, together with MuPDF's own command-line tool (bin/mutool) that the
# benchmarks compare against. Nothing happens when that prefix already holds a finished build.
# Usage: scripts/build-mupdf.sh [fuzz]
#   fuzz: the libraries alone, built with clang, AddressSanitizer and libFuzzer's coverage
#         instrumentation, into $MUPDF_FUZZ_PREFIX (for fuzz/build.sh).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"

flags="-fPIC -DTOFU -DTOFU_CJK -DFZ_ENABLE_ICC=0"
case "${1:-}" in
  "")   prefix=$MUPDF_PREFIX; compilers=(); targets=(install-libs tools) ;;
  fuzz) prefix=$MUPDF_FUZZ_PREFIX; compilers=(CC=clang CXX=clang++); targets=(install-libs)
        flags="$flags -g -fno-omit-frame-pointer -fsanitize=address,fuzzer-no-link" ;;
  *)    echo "usage: scripts/build-mupdf.sh [fuzz]" >&2; exit 2 ;;
esac

installed() {
  [ -f "$prefix/lib/pkgconfig/mupdf.pc" ] && [ -f "$prefix/include/mupdf/fitz.h" ] &&
    { [ "$prefix" = "$MUPDF_FUZZ_PREFIX" ] || [ -x "$prefix/bin/mutool" ]; }
}
installed && exit 0

# Two checkouts setting up at once build it once.
mkdir -p "$VELUMO_DEPS"
exec 9>"$VELUMO_DEPS/.mupdf.lock"
flock 9
installed && exit 0

echo "Building MuPDF $MUPDF_VERSION into $prefix (once per machine, about two minutes)"
work=$(mktemp -d)
part="$work/prefix"
trap 'rm -rf "$work"' EXIT

# Debian's source package through a private apt configuration; /etc/apt stays untouched.
mirror=$(grep -h -m1 -E '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' || true)
[ -n "$mirror" ] || mirror=$(grep -h -m1 -E '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' || true)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat > "$apt_dir/sources/trixie-src.sources" <<SRC
Types: deb-src
URIs: $mirror
Suites: trixie trixie-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
apt_opts=(-o APT::Sandbox::User=root -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -qq)
step "downloading MuPDF's Debian source package" \
  "Check the network; the machine's Debian mirror must serve trixie's source packages"
apt-get "${apt_opts[@]}" update
(cd "$work" && apt-get "${apt_opts[@]}" source --download-only "mupdf=$MUPDF_DEBIAN_VERSION" >/dev/null)
# apt has checked the files against the signed Release file; dpkg-source only lacks the uploader's key.
step "unpacking MuPDF's source package"
(cd "$work" && dpkg-source -q -x mupdf_*.dsc src >/dev/null 2>&1)
src="$work/src"
step "patching MuPDF" "A patch in $MUPDF_PATCHES no longer fits MuPDF's source"
for p in "$MUPDF_PATCHES"/*.patch; do patch -s -d "$src" -p1 --forward < "$p"; done

# The +ds source lacks two generated things that Debian's rules make: the base-14 fonts (the URW
# part of debian/replace-fonts.sh, which also links system fonts we leave out with TOFU) and the CMap headers.
step "making MuPDF's base-14 fonts" "Install the Debian packages fonts-urw-base35 and afdko-bin"
urw="$src/resources/fonts/urw"
mkdir -p "$urw/input"
for f in /usr/share/fonts/type1/urw-base35/*; do ln -sf "$f" "$urw/input/$(basename "$f")"; done
mv "$urw/input/D050000L.afm" "$urw/input/Dingbats.afm"
mv "$urw/input/D050000L.t1" "$urw/input/Dingbats.t1"
(cd "$urw" && PATH="$PATH:/usr/libexec/afdko" bash tocff.sh >/dev/null 2>&1)
mv "$urw/D050000L.cff" "$urw/Dingbats.cff"
step "making MuPDF's CMap headers"
(cd "$src" && sh scripts/runcmapdump.sh >/dev/null)

step "compiling MuPDF"
make -C "$src" -j"$(nproc)" -s build=release "${compilers[@]}" \
  USE_SYSTEM_LIBS=yes USE_SYSTEM_MUJS=yes USE_SYSTEM_LCMS2=yes \
  HAVE_X11=no HAVE_GLUT=no HAVE_CURL=no \
  XCFLAGS="$flags" \
  prefix="$part" "${targets[@]}" >"$work/make.log" 2>&1 || {
  tail -30 "$work/make.log" >&2; echo "MuPDF build failed" >&2; exit 1; }

step "installing MuPDF into $prefix" "Check that its folder is writable"
mkdir -p "$part/lib/pkgconfig" "$part/bin"
[ "$prefix" = "$MUPDF_FUZZ_PREFIX" ] || cp "$src/build/release/mutool" "$part/bin/mutool"
cat > "$part/lib/pkgconfig/mupdf.pc" <<PC
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: mupdf
Description: MuPDF $MUPDF_VERSION built from Debian's source package, patch set $MUPDF_PATCH_SET
Version: $MUPDF_VERSION
Cflags: -I\${includedir}
Libs: -L\${libdir} -lmupdf -lmupdf-third -ljbig2dec -lmujs -lm -lfreetype -lharfbuzz -lopenjp2 -ljpeg -lz -lgumbo
PC
rm -rf "$prefix"
mv "$part" "$prefix"
echo "MuPDF $MUPDF_VERSION installed in $prefix"

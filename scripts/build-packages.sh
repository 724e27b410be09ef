#!/usr/bin/env bash
# Makes the Debian packages, one per product, into OUT (default build/packages), from a build of
# its own in BUILD (default OUT/../package-build):
#   - Debian's build flags (dpkg-buildflags, with all hardening on), the executables in /usr/games,
#     stripped;
#   - reproducible: file times from SOURCE_DATE_EPOCH (default: the last commit's time), and no
#     folder of the source or the build in the files, so two builds of the same sources in any
#     folders give the same bytes;
# then checks each package with lintian --pedantic and fails on an error or a warning.
# Installs what it needs first (dpkg-dev, file, lintian). Environment: JOBS (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
SRC=$PWD
OUT=$(realpath -m "${1:-build/packages}")
BUILD=$(realpath -m "${2:-$OUT/../package-build}")
./scripts/apt-install.sh packages dpkg-dev file lintian gzip

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date -d 2026-12-23T12:00:00Z +%s)
fi
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
map="-ffile-prefix-map=$SRC=. -ffile-prefix-map=$BUILD=."
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$cppflags $(dpkg-buildflags --get CFLAGS) $map"
cxxflags="$cppflags $(dpkg-buildflags --get CXXFLAGS) $map"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF -DZV_PACKAGE_BUILD=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DZV_INSTALL_BINDIR=games -DCMAKE_STRIP="$SRC/scripts/package-strip.sh" \
  -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
# Everything first, in parallel: CPack builds the whole tree again before it packs, one job at a time.
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}"
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target debs
mkdir -p "$OUT"
rm -f "$OUT"/*.deb
cp "$BUILD"/packages/*.deb "$OUT"/
status=0
for deb in "$OUT"/*.deb; do
  echo "packages: $(basename "$deb"): lintian --pedantic"
  report=$(lintian --pedantic --tag-display-limit 0 "$deb" 2>&1) || true
  [ -n "$report" ] && echo "$report"
  if grep -Eq '^[EW]: ' <<<"$report"; then status=1; fi
done
((status == 0)) || echo "packages: lintian reports errors or warnings (above)" >&2
ls -l "$OUT"/*.deb
exit $status

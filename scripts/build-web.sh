#!/usr/bin/env bash
# Builds the three products for the browser (WebAssembly) into build/web/:
#   <product>.html (our page, web/page.html) naming <product>.<hash>.js, .wasm and .data (the
#   product's own resource tree), its manifest, icons, the service worker sw.js, and a .br and
#   a .gz copy of every file (web/nginx.conf serves them).
# Installs what it needs first: Debian's emscripten and chromium (for the browser tests), and the
# libraries built from Debian's own source packages into a prefix in the user's cache folder
# (reused by later runs, from any clone). Emscripten's ports are never used: they download at
# build time.
#
# Environment: ZV_WEB_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/zolvane-web), ZV_WEB_JOBS
# (default 4), ZV_WEB_BUILD_TYPE (default Release).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

JOBS=${ZV_WEB_JOBS:-4}
BUILD_TYPE=${ZV_WEB_BUILD_TYPE:-Release}
CACHE=${ZV_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zolvane-web}
# A new recipe below gets a new prefix; the old one can be deleted by hand.
RECIPE=2
PREFIX=$CACHE/prefix-$RECIPE
SRC=$CACHE/src
log() { echo "build-web: [${SECONDS} s] $*"; }

# --- Debian packages --------------------------------------------------------------------------
# What the native build needs renders the resource tree too (rsvg-convert, sox, lame, the asset
# packages).
./scripts/setup.sh
# brotli, optipng and fontTools make the pages' files smaller; Firefox ESR and WebKitGTK's
# WebDriver (under Xvfb) run the browser tests beside Chromium.
PACKAGES=(emscripten binaryen dpkg-dev chromium cmake pkg-config make python3 nodejs npm brotli gzip optipng
  python3-fonttools firefox-esr webkit2gtk-driver xvfb xauth)
./scripts/apt-install.sh build-web "${PACKAGES[@]}"

# The JS optimiser of Debian's emscripten finds acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Our prefix comes first for pkg-config and sdl2-config: the sysroot's stubs would pull in ports.
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig:$PREFIX/share/pkgconfig
export PKG_CONFIG_PATH=
export PATH=$PREFIX/bin:$PATH
export EM_PKG_CONFIG_LIBDIR=$PKG_CONFIG_LIBDIR
mkdir -p "$PREFIX/lib/pkgconfig" "$PREFIX/.stamps" "$SRC"

# CMake options that make a dependency's build find only our prefix and the sysroot.
# Size first (-Oz): the libraries are most of the page's program.
EMCMAKE_OPTS=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG"
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX"
  -DCMAKE_PREFIX_PATH=/ -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

# --- Debian source packages -------------------------------------------------------------------
# A private apt configuration with deb-src lines for the machine's Debian mirror: the machine's
# own package lists stay untouched.
APT_DIR=$CACHE/apt
APT_OPTS=(-o Dir::Etc::SourceList="$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/nonexistent
  -o Dir::State::Lists="$APT_DIR/lists" -o Dir::Cache="$APT_DIR/cache" -o APT::Sandbox::User=root
  -o Acquire::Retries=3 -o Acquire::http::Timeout=60)
apt_source_ready=0
fetch_source() {  # fetch_source PACKAGE VERSION DIR: unpacks Debian's source of PACKAGE=VERSION
  local pkg=$1 version=$2 dir=$3
  [ -d "$SRC/$dir" ] && return 0
  if ((!apt_source_ready)); then
    mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    echo "deb-src http://deb.debian.org/debian $codename main" >"$APT_DIR/sources.list"
    log "reading Debian's source lists"
    timeout 600 apt-get "${APT_OPTS[@]}" update -qq
    apt_source_ready=1
  fi
  log "fetching the source of $pkg $version"
  local tmp=$SRC/.fetch-$dir
  rm -rf "$tmp" && mkdir -p "$tmp"
  # The pinned version first; when the mirror has moved on, the version it has now.
  (cd "$tmp" && { timeout 900 apt-get "${APT_OPTS[@]}" source -qq --download-only "$pkg=$version" ||
    timeout 900 apt-get "${APT_OPTS[@]}" source -qq --download-only "$pkg"; }) >/dev/null
  (cd "$tmp" && dpkg-source -x --no-check ./*.dsc unpacked >/dev/null)
  mv "$tmp/unpacked" "$SRC/$dir"
  rm -rf "$tmp"
}

stamp() { [ -f "$PREFIX/.stamps/$1" ]; }
done_stamp() { touch "$PREFIX/.stamps/$1"; log "$1 installed"; }

build_cmake() {  # build_cmake NAME SOURCE_DIR [cmake options]
  local name=$1 dir=$2
  shift 2
  rm -rf "$CACHE/build/$name"
  emcmake cmake -S "$dir" -B "$CACHE/build/$name" "${EMCMAKE_OPTS[@]}" "$@" >"$CACHE/build-$name.log" 2>&1 ||
    { tail -40 "$CACHE/build-$name.log"; return 1; }
  cmake --build "$CACHE/build/$name" -j"$JOBS" >>"$CACHE/build-$name.log" 2>&1 ||
    { tail -40 "$CACHE/build-$name.log"; return 1; }
  cmake --install "$CACHE/build/$name" >>"$CACHE/build-$name.log" 2>&1
  rm -rf "$CACHE/build/$name"
}

write_pc() {  # write_pc NAME VERSION CFLAGS LIBS [REQUIRES]
  cat >"$PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=$PREFIX
Name: $1
Description: $1 (WebAssembly build)
Version: $2
Requires: ${5:-}
Cflags: $3
Libs: $4
EOF
}

deps_start=$SECONDS

if ! stamp sdl2; then
  fetch_source libsdl2 2.26.5+dfsg-1 sdl2
  build_cmake sdl2 "$SRC/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF
  done_stamp sdl2
fi

if ! stamp freetype; then
  fetch_source freetype 2.12.1+dfsg-5+deb12u4 freetype
  build_cmake freetype "$SRC/freetype" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_ZLIB=ON
  done_stamp freetype
fi

if ! stamp sdl2_image; then
  fetch_source libsdl2-image 2.6.3+dfsg-1 sdl2_image
  build_cmake sdl2_image "$SRC/sdl2_image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
    -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_BMP=ON
  done_stamp sdl2_image
fi

# Text is shaped by HarfBuzz as in Debian's own SDL2_ttf: without it the glyph advances differ
# and texts measure otherwise than on the desktop.
if ! stamp harfbuzz; then
  fetch_source harfbuzz 6.0.0+dfsg-3 harfbuzz
  # Without what TrueType text in Latin script never reaches: AAT and CFF fonts, bitmap and colour
  # glyphs, mathematical layout, buffer serialising.
  build_cmake harfbuzz "$SRC/harfbuzz" -DCMAKE_CXX_FLAGS="-DHB_NO_AAT -DHB_NO_CFF -DHB_NO_BITMAP -DHB_NO_COLOR \
    -DHB_NO_MATH -DHB_NO_META -DHB_NO_BUFFER_SERIALIZE -DHB_NO_BUFFER_MESSAGE -DHB_NO_BUFFER_VERIFY" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_INTROSPECTION=OFF
  done_stamp harfbuzz
fi

if ! stamp sdl2_ttf-harfbuzz; then
  fetch_source libsdl2-ttf 2.20.1+dfsg-2 sdl2_ttf
  build_cmake sdl2_ttf "$SRC/sdl2_ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
  done_stamp sdl2_ttf-harfbuzz
fi

if ! stamp sdl2_mixer; then
  fetch_source libsdl2-mixer 2.6.2+dfsg-2 sdl2_mixer
  build_cmake sdl2_mixer "$SRC/sdl2_mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_OGG=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_VORBIS=OFF
  done_stamp sdl2_mixer
fi

if ! stamp nlohmann_json; then
  fetch_source nlohmann-json3 3.11.2-2 nlohmann_json
  build_cmake nlohmann_json "$SRC/nlohmann_json" -DJSON_BuildTests=OFF -DJSON_Install=ON
  done_stamp nlohmann_json
fi

if ! stamp pugixml; then
  fetch_source pugixml 1.13-0.2 pugixml
  build_cmake pugixml "$SRC/pugixml" -DPUGIXML_BUILD_TESTS=OFF
  done_stamp pugixml
fi

if ! stamp utf8proc; then
  fetch_source utf8proc 2.8.0-1 utf8proc
  build_cmake utf8proc "$SRC/utf8proc" -DUTF8PROC_ENABLE_TESTING=OFF
  write_pc libutf8proc 2.8.0 "-I$PREFIX/include" "$PREFIX/lib/libutf8proc.a"
  done_stamp utf8proc
fi

if ! stamp box2d; then
  fetch_source box2d 2.4.1-3 box2d
  build_cmake box2d "$SRC/box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
  done_stamp box2d
fi

# pkg-config files naming every library by its full path: emcc reads -lSDL2_mixer and friends as
# requests for its ports.
L=$PREFIX/lib
I="-I$PREFIX/include -I$PREFIX/include/SDL2"
write_pc sdl2 2.26.5 "$I" "$L/libSDL2.a"
write_pc SDL2_image 2.6.3 "$I" "$L/libSDL2_image.a" sdl2
write_pc SDL2_ttf 2.20.1 "$I" "$L/libSDL2_ttf.a $L/libharfbuzz.a $L/libfreetype.a" sdl2
write_pc SDL2_mixer 2.6.2 "$I" "$L/libSDL2_mixer.a" sdl2

log "dependencies ready in $((SECONDS - deps_start)) s ($PREFIX)"

# --- the products -----------------------------------------------------------------------------
build_start=$SECONDS
WEB_BUILD=build/web-cmake
OUT=build/web
# pkg-config's answers stay in CMake's cache: a dependency built anew since is found afresh.
rm -f "$WEB_BUILD/CMakeCache.txt"
emcmake cmake -S . -B "$WEB_BUILD" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DZV_TESTS=OFF \
  -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH=/ >"$CACHE/configure-project.log" 2>&1 ||
  { tail -40 "$CACHE/configure-project.log"; exit 1; }
cmake --build "$WEB_BUILD" -j"$JOBS"
# Each product's page with its files named by their contents, the manifests, icons and service
# worker, and a brotli and a gzip copy beside every file (web/package.py).
python3 web/package.py "$WEB_BUILD" "$OUT"
log "products built in $((SECONDS - build_start)) s"
log "serve them with:  python3 -m http.server 8000 --bind 127.0.0.1 --directory $OUT (or web/nginx.conf for the compressed copies)"
log "then open http://127.0.0.1:8000/zolvane.html (add ?--test-build for log lines in the console)"

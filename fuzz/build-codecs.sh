#!/usr/bin/env bash
# Builds the codec libraries io/ uses from Debian's source packages with the fuzz configuration's
# flags (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer coverage), so that fuzz_image sees
# inside the decoders. Installs them under PREFIX (default: fuzz-codecs/ in the current folder);
# then configure the fuzz build on them (static, so fuzz_image links exactly these):
#   export PKG_CONFIG_PATH=PREFIX/lib/pkgconfig
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCORVALA_FUZZ=ON -DCORVALA_GUI=OFF \
#     -DCORVALA_TESTS=OFF -DCORVALA_BENCH=OFF -DCMAKE_PREFIX_PATH=PREFIX
#   cmake --build build-fuzz -j 4 --target fuzz_image
# It keeps its own apt lists (with deb-src) in its work folder and changes nothing on the system.
set -euo pipefail

prefix=$(realpath -m "${1:-fuzz-codecs}")
work="$prefix/src"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"

# The system's mirrors, with their source packages.
sources="$work/apt/sources.list"
: > "$sources"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sed -n 's/^deb /deb-src /p' "$f" >> "$sources"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk 'BEGIN{RS=""} /Types:[^\n]*deb/ {sub(/Types:[^\n]*/, "Types: deb-src"); print; print ""}' "$f" >> "$work/apt/deb-src.sources"
done
apt_options=(-o "Dir::Etc::SourceList=$sources" -o "Dir::Etc::SourceParts=$work/apt"
             -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o "Debug::NoLocking=1")
if ! apt-get "${apt_options[@]}" update -qq; then
  echo "build-codecs: cannot reach the source packages' mirror; nothing built" >&2
  exit 2
fi

export CC=clang CXX=clang++
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
export CFLAGS="$flags" CXXFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined"
cd "$work"

fetch() { # package -> its unpacked folder
  [ -d "$1" ] || { apt-get "${apt_options[@]}" source -qq "$1" >/dev/null && mv "$(ls -d "$1"-*/ | head -1)" "$1"; }
}

# Static libraries only, so the fuzzer links exactly these.
fetch libpng1.6
(cd libpng1.6 && ./configure -q --prefix="$prefix" --disable-shared && make -s -j4 install) >/dev/null
fetch libjpeg-turbo
cmake -S libjpeg-turbo -B libjpeg-turbo/build -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF \
  -DWITH_SIMD=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build libjpeg-turbo/build -j 4 --target install >/dev/null
fetch tiff
cmake -S tiff -B tiff/build -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -Djbig=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF -Dlibdeflate=OFF \
  -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-docs=OFF -Dtiff-contrib=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build tiff/build -j 4 --target install >/dev/null
fetch libwebp
cmake -S libwebp -B libwebp/build -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
  -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
  -DWEBP_BUILD_EXTRAS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build libwebp/build -j 4 --target install >/dev/null
fetch giflib
(cd giflib && make -s -j4 libgif.a >/dev/null && install -D -m644 libgif.a "$prefix/lib/libgif.a" &&
   install -D -m644 gif_lib.h "$prefix/include/gif_lib.h")
echo "build-codecs: instrumented codec libraries in $prefix"

#!/usr/bin/env bash
# Builds the codec libraries io/ uses from Debian's source packages with the fuzz configuration's
# flags (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer coverage), so that fuzz_image sees
# inside the decoders. Installs them under PREFIX (default: fuzz-codecs/ in the current folder);
# then configure the fuzz build with
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCORVALA_FUZZ=ON -DCORVALA_GUI=OFF \
#     -DCMAKE_PREFIX_PATH=PREFIX -DCMAKE_FIND_ROOT_PATH=PREFIX
#   PKG_CONFIG_PATH=PREFIX/lib/pkgconfig cmake --build build-fuzz -j 4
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
(cd libpng1.6 && ./configure -q --prefix="$prefix" --disable-shared && make -s -j4 install)
fetch libjpeg-turbo
cmake -S libjpeg-turbo -B libjpeg-turbo/build -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF \
  -DWITH_SIMD=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build libjpeg-turbo/build -j 4 --target install >/dev/null
fetch tiff
(cd tiff && ./configure -q --prefix="$prefix" --disable-shared --disable-jbig --disable-lzma --disable-zstd \
   --disable-webp --disable-lerc --with-jpeg-include-dir="$prefix/include" --with-jpeg-lib-dir="$prefix/lib" \
   && make -s -j4 -C libtiff install)
fetch libwebp
(cd libwebp && ./configure -q --prefix="$prefix" --disable-shared --enable-libwebpdemux && make -s -j4 install)
fetch giflib
(cd giflib && make -s -j4 libgif.a && install -D -m644 libgif.a "$prefix/lib/libgif.a" &&
   install -D -m644 gif_lib.h "$prefix/include/gif_lib.h")
echo "build-codecs: instrumented codec libraries in $prefix"

#!/usr/bin/env bash
# Compiles the program's libraries with clang (into ./build-clang), warnings as errors, so
# that the code keeps building with the compiler that Debian's fuzzing and sanitizer tools
# need as well as with g++. Only the libraries: the tests and programs are g++'s to build
# and run (scripts/test.sh). Incremental and cached like the main build.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-clang
command -v clang++ >/dev/null || { echo "clang++ is missing: scripts/setup.sh installs it" >&2; exit 1; }
source scripts/ccache-env.sh
if [[ ! -f $build_dir/build.ninja ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
        -DDUZIVE_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING=OFF
fi
cmake --build "$build_dir" --parallel "${DUZIVE_CLANG_JOBS:-$(nproc)}" \
      --target duzive_platform duzive_core duzive_views duzive_media_objects duzive_app duzive_installer

#!/usr/bin/env bash
# Installs what is missing on Debian 12 and builds DUZIVE into ./build (with SANITIZE=1
# into ./build-sanitize, every program built with the sanitizers; with DUZIVE_RELEASE=1
# into ./build-release, optimised). DUZIVE_BUILD_TARGETS names the targets to build
# (all when unset). It fetches nothing but Debian's packages: what only the tests use
# (the MCP servers from the npm registry) is scripts/test.sh's to install.
# Safe to run again: installed packages are skipped and the build is incremental.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-folder.sh

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < scripts/debian-packages.txt

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

source scripts/ccache-env.sh
build_type=${DUZIVE_BUILD_TYPE:-$default_build_type}
# DUZIVE_WARNINGS_AS_ERRORS=ON or OFF (scripts/test.sh sets ON) switches the folder's
# warnings-as-errors; unset, the folder keeps what it has.
werror=${DUZIVE_WARNINGS_AS_ERRORS:-}
if [[ ! -f $build_dir/build.ninja ]]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" -DDUZIVE_SANITIZE="$sanitize" \
        ${werror:+"-DDUZIVE_WARNINGS_AS_ERRORS=$werror"}
elif [[ -n $werror ]] && ! grep -qx "DUZIVE_WARNINGS_AS_ERRORS:BOOL=$werror" "$build_dir/CMakeCache.txt"; then
  cmake -S . -B "$build_dir" -DDUZIVE_WARNINGS_AS_ERRORS="$werror"
fi
targets=()
for target in ${DUZIVE_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"

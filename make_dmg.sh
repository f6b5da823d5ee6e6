#!/usr/bin/env bash
# The packaging step of DUZIVE's own release pipeline, which runs "bash make_dmg.sh" in
# this checkout and reads its last lines. The name is the pipeline's; on this platform
# the package is the installer archive the README describes
# (build/DuziveInstaller-<version>-linux.tar.gz). It is built, checked to carry the
# installer and the program, and copied into releases/ (DUZIVE_RELEASES_DIR names another
# folder); the last line, beginning "DMG ready", is the one the pipeline reads as success.
# DUZIVE_BUILD_DIR names another build folder than ./build.
set -euo pipefail
cd "$(dirname "$0")"
build_dir=${DUZIVE_BUILD_DIR:-build}
releases=${DUZIVE_RELEASES_DIR:-releases}
if [[ ! -f $build_dir/build.ninja ]]; then
  scripts/setup.sh
fi
source scripts/ccache-env.sh
cmake --build "$build_dir" --target installer_package
archive=$(ls -t "$build_dir"/DuziveInstaller-*-linux.tar.gz | head -n 1)
contents=$(tar tzf "$archive")
for member in DuziveInstaller.app/DuziveInstaller DuziveInstaller.app/Payload/DUZIVE.app/duzive; do
  grep -qx "$member" <<<"$contents" || { echo "The archive $archive lacks $member" >&2; exit 1; }
done
mkdir -p "$releases"
cp -f "$archive" "$releases/"
echo "DMG ready: $releases/$(basename "$archive") (the installer archive of this platform)"

#!/bin/sh
# Installs a downloaded build of DUZIVE over the installed one.
#
#   update_duzive.sh IMAGE NAME
#
# IMAGE is the verified download: a tar archive (optionally compressed) of the program
# folder, or a single executable. The folder holds, beside the executable, the libraries
# it loads on first use (duzive-browser.so, the built-in browser; duzive-media.so, the
# microphone, videos and PDFs), which the archive replaces together with it; a single
# executable brings none, and its browser, videos and PDFs then say that their library
# is missing. NAME is the program's name. The installed program
# folder is $DUZIVE_UPDATE_TARGET when set, else the "appBundlePath" of the install
# layout. The old folder is kept until the new one is in place, and put back when that
# fails. The program quits after this script ends; it does not start itself again.
set -eu

image=${1:?usage: update_duzive.sh IMAGE NAME}
name=${2:-DUZIVE}

if [ ! -f "$image" ]; then
    echo "No update image at $image" >&2
    exit 2
fi

target=${DUZIVE_UPDATE_TARGET:-}
layout="${XDG_DATA_HOME:-$HOME/.local/share}/DUZIVE/install-layout.json"
if [ -z "$target" ] && [ -f "$layout" ] && command -v python3 >/dev/null 2>&1; then
    target=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("appBundlePath", ""))' "$layout")
fi
if [ -z "$target" ]; then
    echo "No installed $name found to update (no install layout)" >&2
    exit 3
fi

parent=$(dirname -- "$target")
staging=$(mktemp -d "$parent/.$name-update.XXXXXX")
trap 'rm -rf -- "$staging"' EXIT

if tar -tf "$image" >/dev/null 2>&1; then
    tar -xf "$image" -C "$staging"
    # An archive of one folder holds the program folder; otherwise its entries are it.
    set -- "$staging"/*
    if [ $# -eq 1 ] && [ -d "$1" ]; then
        fresh=$1
    else
        fresh=$staging/content
        mkdir "$fresh"
        find "$staging" -mindepth 1 -maxdepth 1 ! -name content -exec mv -- {} "$fresh"/ \;
    fi
else
    fresh=$staging/$name
    cp -- "$image" "$fresh"
    chmod 0755 "$fresh"
fi

previous=$staging/previous
if [ -e "$target" ]; then
    mv -- "$target" "$previous"
fi
if ! mv -- "$fresh" "$target"; then
    [ -e "$previous" ] && mv -- "$previous" "$target"
    echo "Could not put the new $name in place at $target" >&2
    exit 4
fi
echo "Installed $name from $(basename -- "$image") into $target"

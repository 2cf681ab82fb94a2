#!/usr/bin/env bash
# Installs the build into a temporary prefix, validates what the desktop sees, and checks where the
# installed program and the one in the build folder keep their files (through --print-paths).
set -euo pipefail
build=$1
built_program=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
id=io.github.quintarel.Quintarel

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expect_path() { # the value of one key in the printed paths
    local printed=$1 key=$2 expected=$3
    grep -qxF "$key=$expected" <<<"$printed" || fail "expected $key=$expected in:"$'\n'"$printed"
}

expect_scratch() { # an installed copy's scratch file carries its process id
    local printed=$1 folder=$2
    grep -qx "scratch=$folder/Temp-[0-9]*\.xml" <<<"$printed" || fail "expected a scratch file in $folder in:"$'\n'"$printed"
}

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/quintarel bin/quintarel-cli share/man/man1/quintarel-cli.1 \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
    share/doc/quintarel/examples/catalog.xml lib/python3/dist-packages/quintarel/__init__.py; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -d "$prefix/share/quintarel" ] || fail "share/quintarel is not installed"

desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

# Installed, with the XDG variables set and then unset.
printed=$(env -i HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
    "$prefix/bin/quintarel" --print-paths)
expect_path "$printed" settings "$work/config/quintarel/Settings.xml"
expect_path "$printed" favorites "$work/config/quintarel/Favorites.xml"
expect_path "$printed" history "$work/config/quintarel/History.xml"
expect_scratch "$printed" "$work/run/quintarel"
expect_path "$printed" strings "$work/config/quintarel/Strings.ini"
expect_path "$printed" strings "$prefix/share/quintarel/Strings.ini"

printed=$(env -i HOME="$work/home" "$prefix/bin/quintarel" --print-paths)
expect_path "$printed" settings "$work/home/.config/quintarel/Settings.xml"
expect_scratch "$printed" "$work/home/.cache/quintarel"

# The copy in the build folder stays portable whatever the environment says.
built_folder=$(dirname "$built_program")
printed=$(env -i HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$built_program" --print-paths)
expect_path "$printed" settings "$built_folder/Settings.xml"
expect_path "$printed" scratch "$built_folder/Temp.xml"

echo "install check passed"

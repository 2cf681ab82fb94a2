#!/usr/bin/env bash
# Installs the build into a temporary prefix, validates what the desktop sees, and checks where the
# installed program and the one in the build folder keep their files (through --print-paths), what
# it answers without a window, and that a second start hands its files to the running one. Then
# makes the Debian package and has lintian check it.
set -euo pipefail
build=$1
built_program=$2

work=$(mktemp -d)
first_window=""
trap '[ -z "$first_window" ] || kill "$first_window" 2>/dev/null; rm -rf "$work"' EXIT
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

for file in bin/quintarel bin/quintarel-cli share/man/man1/quintarel.1.gz share/man/man1/quintarel-cli.1.gz \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
    share/doc/quintarel/examples/catalog.xml share/doc/quintarel/copyright share/doc/quintarel/changelog.gz \
    share/quintarel/Strings.ini.example lib/python3/dist-packages/quintarel/__init__.py; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done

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

# Without a display the program says what it needs in one line; options are answered without one.
set +e
said=$(env -i HOME="$work/home" "$prefix/bin/quintarel" "$work/a.xml" 2>&1)
status=$?
set -e
[ $status -eq 1 ] || fail "without a display: exit $status, expected 1"
[ "$(wc -l <<<"$said")" -eq 1 ] && grep -q "needs a graphical session" <<<"$said" ||
    fail "without a display it said:"$'\n'"$said"
usage=$(env -i HOME="$work/home" "$prefix/bin/quintarel" --help) || fail "--help did not exit 0"
grep -q "^Usage: quintarel " <<<"$usage" || fail "--help printed:"$'\n'"$usage"
version=$(env -i HOME="$work/home" "$prefix/bin/quintarel" --version) || fail "--version did not exit 0"
[ "$version" = "quintarel 1.0.0" ] || fail "--version printed: $version"

# Two starts over one config folder: the second hands its file (named relative to its own folder)
# to the first and ends; the first lists it and saves the session without being closed.
session=(env -i HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
    QT_QPA_PLATFORM=offscreen LANG=C.UTF-8)
socket=$("${session[@]}" "$prefix/bin/quintarel" --print-paths | sed -n 's/^instance=//p')
mkdir -p "$work/run" && chmod 700 "$work/run"
"${session[@]}" "$prefix/bin/quintarel" >"$work/first.log" 2>&1 &
first_window=$!
for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || fail "the first window opened no socket at $socket"
mkdir -p "$work/data" && echo '<r/>' >"$work/data/a.xml"
(cd "$work/data" && timeout 20 "${session[@]}" "$prefix/bin/quintarel" a.xml) || fail "the second start did not end at once"
for _ in $(seq 200); do grep -qF "$work/data/a.xml" "$work/config/quintarel/Settings.xml" 2>/dev/null && break; sleep 0.1; done
grep -qF "$work/data/a.xml" "$work/config/quintarel/Settings.xml" || fail "the first window did not take the file"
kill "$first_window"
first_window=""

# The Debian package, as lintian sees it.
(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/package/quintarel_*.deb)
lintian --fail-on error --display-info --pedantic "$deb" || fail "lintian found errors in $(basename "$deb")"

echo "install check passed"

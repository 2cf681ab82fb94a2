#!/usr/bin/env bash
# Makes the README's pictures of the main window and of a result window: starts the built program
# under Xvfb with a window manager over the example catalog, runs one query and photographs both.
# Needs xvfb, openbox, xdotool and imagemagick; run after a build, from anywhere.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/docs
display=:${SCREENSHOT_DISPLAY:-93}

work=$(mktemp -d)
# The examples under a short, fixed path: the picture shows it, not where the checkout lies.
examples=/tmp/quintarel-examples
rm -rf "$examples" && cp -r "$root/examples" "$examples"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work" "$examples"
}
trap cleanup EXIT

# A portable copy: a Settings.xml beside the executable holds the query to show.
cp "$root/build/src/quintarel" "$work/"
cat >"$work/Settings.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Settings>
  <WindowState>0</WindowState><MainWidth>900</MainWidth><MainHeight>640</MainHeight>
  <MainLeft>20</MainLeft><MainTop>20</MainTop><PageControlHeight>300</PageControlHeight>
  <Files><File Checked="-1">$examples/catalog.xml</File></Files>
  <xPath>//Item</xPath><LastDir>$examples</LastDir>
  <Columns>
    <Column><Name>Name</Name><xPath>@Name</xPath></Column>
    <Column><Name>Count</Name><xPath>Count</xPath></Column>
    <Column><Name>Price</Name><xPath>Price</xPath></Column>
    <Column><Name>Currency</Name><xPath>Price/@currency</xPath></Column>
    <Column><Name>Title</Name><xPath>Title</xPath></Column>
  </Columns>
</Settings>
XML

Xvfb "$display" -screen 0 1100x800x24 >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
(cd "$work" && LANG=C.UTF-8 ./quintarel) >/dev/null 2>&1 &
pids+=($!)

# The first visible window whose title matches, waited for up to 20 seconds.
window() {
    for _ in $(seq 200); do
        local found
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$found" ] && echo "$found" && return 0
        sleep 0.1
    done
    echo "no window '$1' appeared" >&2
    return 1
}

main=$(window '^Quintarel')
xdotool windowactivate --sync "$main"
sleep 1
mkdir -p "$out"
import -frame -window "$main" "$out/main-window.png"

# The "Result" page, then a click on its "Show result" button (where it lies at this window size).
xdotool key --window "$main" ctrl+Tab ctrl+Tab
sleep 0.5
xdotool mousemove --window "$main" 444 92 click 1
result=$(window '^Result')
sleep 1
import -frame -window "$result" "$out/result-window.png"
echo "written: $out/main-window.png $out/result-window.png"

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any named as arguments (what only
# another script needs), only those that are missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libxml2-dev libxslt1-dev libpcre2-dev libicu-dev
    libxlsxwriter-dev zlib1g-dev liblzma-dev
    libgtest-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    desktop-file-utils appstream lintian
    dpkg-dev file
    parallel python3-openpyxl
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

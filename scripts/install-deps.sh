#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any named as arguments (what only
# another script needs), only those that are missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libxml2-dev libxslt1-dev libpcre2-dev libicu-dev
    libxlsxwriter-dev libsqlite3-dev zlib1g-dev liblzma-dev libbz2-dev libzstd-dev
    libgtest-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    desktop-file-utils appstream lintian
    dpkg-dev file
    parallel python3-openpyxl python3-pandas python3-lxml
    default-jre-headless libsaxonhe-java
    slurm-wlm munge openssh-server openssh-client iproute2 procps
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
# The tests start munged, slurmctld, slurmd and sshd of their own, on 127.0.0.1 with their own
# configuration. The system's are neither started now (a policy-rc.d that says no, for the time of
# the install, unless one is already there) nor at boot (disabled where systemd runs).
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
    trap '$sudo rm -f "$policy"' EXIT
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
fi
$sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends \
    "${missing[@]}"
if [ -d /run/systemd/system ]; then
    for pair in munge:munge slurm-wlm:slurmctld slurm-wlm:slurmd openssh-server:ssh; do
        if [[ " ${missing[*]} " == *" ${pair%%:*} "* ]]; then
            $sudo systemctl disable "${pair#*:}" 2>/dev/null || true
        fi
    done
fi

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    ninja-build lld # the test command's builds: quicker to schedule and to link
    qtbase5-dev libqt5serialport5-dev qttools5-dev qttools5-dev-tools
    qttranslations5-l10n # Qt's own dialogs and buttons in Russian
    libkf5archive-dev # zip archives: the support bundle
    libbenchmark-dev
    clang libclang-rt-14-dev
    zbar-tools libqrencode-dev libqrcodegen-dev poppler-utils
    fonts-liberation2 # "Arial" on the labels: the metric-compatible Liberation Sans
    xvfb xauth
    at-spi2-core python3-pyatspi dbus-daemon # the screen-reader check: the accessibility bus, read from Python
    libqt5sql5-sqlite libqt5sql5-psql # provisioning records: SQLite by default, PostgreSQL shared
    postgresql postgresql-common # a throwaway PostgreSQL cluster (pg_virtualenv) for the store tests
    desktop-file-utils dpkg-dev groff-base
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq
$sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the Debian package configurator_<version>_<arch>.deb in build/package/ from this
# source tree: a Release build of the two programs for /usr, then CPack. Prints the package's
# control fields and checks its contents. With --simulate it also asks apt whether the package
# would install on this machine (apt-get install --simulate).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-2}
build=$root/build/package

bash scripts/install-deps.sh
# Only the programs: the package needs no tests or benchmarks built.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCONFIGURATOR_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j"$jobs" --target configurator configurator-cli
rm -f "$build"/configurator_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/configurator_*.deb)

dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/configurator ./usr/bin/configurator-cli \
    ./usr/share/applications/configurator.desktop ./usr/share/man/man1/configurator-cli.1 \
    ./usr/share/icons/hicolor/48x48/apps/configurator.png \
    ./usr/lib/udev/rules.d/70-configurator.rules; do
    grep -qx -- "$path" <<<"$contents" || { echo "$deb lacks $path" >&2; exit 1; }
done
depends=$(dpkg-deb --field "$deb" Depends)
needed=(libqt5widgets5 libqt5serialport5 libqt5network5 fonts-liberation qttranslations5-l10n
    libqt5sql5-sqlite libkf5archive5)
# Label printing links Qt PrintSupport.
if objdump -p "$build/app/configurator" | grep -q 'NEEDED.*libQt5PrintSupport'; then
    needed+=(libqt5printsupport5)
fi
for package in "${needed[@]}"; do
    grep -q "\b$package\b" <<<"$depends" || { echo "$deb does not depend on $package" >&2; exit 1; }
done

grep -q '\blibqt5sql5-psql\b' <<<"$(dpkg-deb --field "$deb" Recommends)" ||
    { echo "$deb does not recommend libqt5sql5-psql" >&2; exit 1; }

if [ "${1:-}" = --simulate ]; then
    apt-get install --simulate "$deb"
fi
echo "Package: $deb"

#!/usr/bin/env bash
# debian_package_test.sh CPACK BUILD_DIR WORK_DIR
# Builds the Debian package into a scratch folder and checks what it holds
# and what it asks the system for.
set -euo pipefail
cpack=$1 build=$2 work=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/hvq_*.deb) || fail "no package made"

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/hvq ./usr/bin/hvq-import ./usr/share/hvq/HVQBASE.fb ./usr/share/hvq/GatunkiHVQ.txt \
  ./usr/share/hvq/pl.lng ./usr/share/hvq/KorvHVQrep_en.fr3 ./usr/share/hvq/contact.ini \
  ./usr/share/applications/com.korvin.hvq.desktop \
  ./usr/share/icons/hicolor/scalable/apps/com.korvin.hvq.svg \
  ./usr/share/metainfo/com.korvin.hvq.metainfo.xml ./usr/lib/udev/rules.d/70-hvq-meter.rules; do
  grep -q " $f\$" <<<"$contents" || fail "$f is not in the package"
done

depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6widgets6 libqt6sql6-ibase qt6-qpa-plugins firebird3.0-server-core \
  libfbclient2 libserialport0 libqcustomplot2.1-qt6 fonts-wine fonts-liberation2; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "the package does not depend on $p: $depends"
done
dpkg-deb -f "$deb" Recommends | grep -q libreoffice-calc || fail "LibreOffice Calc is not recommended"

rm -rf "$work"
echo "package checked"

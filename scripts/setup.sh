#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the program;
# with --tests also what only the tests need (a Firebird server that tests
# start privately). Idempotent: installs only what is missing and says
# nothing when all is there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase qt6-svg-dev libgl-dev qt6-translations-l10n
  firebird3.0-server-core firebird3.0-utils libfbclient2
  libserialport-dev libqcustomplot-dev libpodofo-dev libquazip1-qt6-dev libxlsxwriter-dev
  fonts-wine fonts-dejavu-core fonts-liberation2 fonts-droid-fallback fonts-symbola
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick poppler-utils libreoffice-calc-nogui python3
  appstream desktop-file-utils
)
test_packages=(firebird3.0-server)
[ "${1:-}" = "--tests" ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# Another installer may hold dpkg; apt would fail at once instead of waiting.
wait_for_dpkg() {
  command -v fuser >/dev/null || return 0
  local waited=0
  while $sudo fuser /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock >/dev/null 2>&1; do
    [ $waited -eq 0 ] && echo "Waiting for another package installer to finish..."
    sleep 5
    waited=$((waited + 5))
    [ $waited -ge 1800 ] && { echo "dpkg is still locked after ${waited}s" >&2; exit 1; }
  done
}

# Packages with a system service (the Firebird server) must not start it:
# there may be no init system, and tests run their own private server. A
# policy that denies starts is put in place only for this install, unless
# the machine already has one.
policy=/usr/sbin/policy-rc.d
own_policy=""
remove_own_policy() { [ -z "$own_policy" ] || $sudo rm -f "$policy"; }
trap remove_own_policy EXIT
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  own_policy=1
fi

echo "Installing: ${missing[*]}"
# Passed through env because sudo drops the caller's environment; without it
# debconf would ask for the server's administrator password.
apt=($sudo env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=1800)
wait_for_dpkg
"${apt[@]}" update
wait_for_dpkg
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"

# The tests start the server themselves; the machine's own service stays off
# at the next boot too.
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
  $sudo update-rc.d firebird3.0 disable >/dev/null 2>&1 || true
  if command -v systemctl >/dev/null; then
    $sudo systemctl disable firebird3.0 >/dev/null 2>&1 || true
  fi
fi

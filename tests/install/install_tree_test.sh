#!/usr/bin/env bash
# install_tree_test.sh CMAKE BUILD_DIR WORK_DIR METER_INI DELIVERED_DATABASE
# Installs the build into a scratch prefix and runs the installed programs
# from there, as a user of the installed program would.
set -euo pipefail
cmake=$1 build=$2 work=$3 meter=$4 delivered=$5

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
"$cmake" --install "$build" --prefix "$work/stage" >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"
stage=$work/stage

for f in bin/hvq bin/hvq-import bin/hvq-export \
  share/hvq/GatunkiHVQ.txt share/hvq/pl.lng share/hvq/ru.lng share/hvq/contact.ini \
  share/hvq/KorvHVQrep_en.fr3 share/hvq/KorvHVQrep_pl.fr3 share/hvq/KorvHVQlogo.png share/hvq/HVQBASE.fb \
  share/applications/com.korvin.hvq.desktop share/icons/hicolor/scalable/apps/com.korvin.hvq.svg \
  share/metainfo/com.korvin.hvq.metainfo.xml lib/udev/rules.d/70-hvq-meter.rules; do
  [ -f "$stage/$f" ] || fail "$f is not installed"
done
[ -x "$stage/bin/hvq-import" ] || fail "bin/hvq-import is not executable"
grep -q 'ATTRS{idVendor}=="0403".*TAG+="uaccess"' "$stage/lib/udev/rules.d/70-hvq-meter.rules" ||
  fail "the udev rule does not give the seat's user the FTDI devices"
bash "$(dirname "$0")/udev_rule_test.sh" "$stage/lib/udev/rules.d/70-hvq-meter.rules" >/dev/null ||
  fail "the installed udev rule gives the wrong devices"

# First start: the delivered database is copied into the data folder and
# the download goes there; the installed tree is left as it was.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/no-config HVQ_SIMULATED_METER=$meter
out=$("$stage/bin/hvq-import" 2>"$work/first.err") || fail "first import: $(cat "$work/first.err")"
[ "$out" = "meter GS123456: records read: 320, new: 320, already stored: 0, skipped: 0" ] || fail "first import: $out"
[ -f "$work/data/hvq/HVQBASE.fb" ] || fail "no database in \$XDG_DATA_HOME/hvq"
[ ! -e "$stage/bin/HVQBASE.fb" ] || fail "a database was made beside the installed program"
cmp -s "$stage/share/hvq/HVQBASE.fb" "$delivered" || fail "the delivered database was changed"

# Second start: the same database, with what the first one stored.
out=$("$stage/bin/hvq-import" 2>"$work/second.err") || fail "second import: $(cat "$work/second.err")"
[ "$out" = "meter GS123456: records read: 320, new: 0, already stored: 320, skipped: 0" ] || fail "second import: $out"

# The installed export tool reads the same database and the installed
# templates: nothing is marked yet, which it says (exit 1) after opening it.
status=0
"$stage/bin/hvq-export" --format txt --output "$work/report.txt" 2>"$work/export.err" || status=$?
[ "$status" = 1 ] && grep -q "No objects to report" "$work/export.err" ||
  fail "installed export: exit $status, $(cat "$work/export.err")"

# The settings file may name another database.
mkdir -p "$work/config"
cp "$delivered" "$work/named.fb" && chmod u+w "$work/named.fb"
printf '[Database]\nLocation=%s\n' "$work/named.fb" >"$work/config/KorviHVD.cfp"
out=$(XDG_CONFIG_HOME=$work/config "$stage/bin/hvq-import" 2>"$work/named.err") ||
  fail "import into the named database: $(cat "$work/named.err")"
[ "$out" = "meter GS123456: records read: 320, new: 320, already stored: 0, skipped: 0" ] || fail "named database: $out"

# The windowed program sets up its own first start the same way.
export XDG_DATA_HOME=$work/data-window QT_QPA_PLATFORM=offscreen
"$stage/bin/hvq" >"$work/window.log" 2>&1 &
window=$!
for _ in $(seq 150); do
  [ -f "$work/data-window/hvq/HVQBASE.fb" ] && break
  sleep 0.2
done
kill -TERM "$window" 2>/dev/null || true
for _ in $(seq 25); do
  kill -0 "$window" 2>/dev/null || break
  sleep 0.2
done
kill -KILL "$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
[ -f "$work/data-window/hvq/HVQBASE.fb" ] || fail "hvq did not set up \$XDG_DATA_HOME/hvq/HVQBASE.fb: $(cat "$work/window.log")"

rm -rf "$work"
echo "installed tree checked"

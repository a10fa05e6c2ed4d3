#!/usr/bin/env bash
# udev_rule_test.sh RULES
# Reads the device rule the way udev does for the keys it uses (every match
# key must hold, values are shell globs, an absent attribute never matches)
# and checks which devices it gives to the user at the seat.
set -euo pipefail
rules=$1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# grants SUBSYSTEM VENDOR SERIAL: true when a line of the rule tags such a
# device "uaccess".
grants() {
  local subsystem=$1 vendor=$2 serial=$3 line key op value actual matched tagged
  local pair='^[[:space:],]*([A-Za-z_]+(\{[^}]*\})?)[[:space:]]*(==|!=|\+=|:=|=)[[:space:]]*"([^"]*)"(.*)$'
  while IFS= read -r line || [ -n "$line" ]; do
    [[ $line =~ ^[[:space:]]*(#.*)?$ ]] && continue
    matched=1 tagged=0
    while [[ $line =~ $pair ]]; do
      key=${BASH_REMATCH[1]} op=${BASH_REMATCH[3]} value=${BASH_REMATCH[4]} line=${BASH_REMATCH[5]}
      case "$key$op" in
      'SUBSYSTEM==') actual=$subsystem ;;
      'ATTRS{idVendor}==') actual=$vendor ;;
      'ATTRS{serial}==') actual=$serial ;;
      'TAG+=')
        [ "$value" = uaccess ] && tagged=1
        continue
        ;;
      *) fail "the rule uses $key$op, which this test does not read: $rules" ;;
      esac
      # shellcheck disable=SC2053 # the value is a glob, as udev reads it
      [[ -n $actual && $actual == $value ]] || matched=0
    done
    [[ $line =~ ^[[:space:]]*$ ]] || fail "cannot read the rule at: $line"
    if [ "$matched" = 1 ] && [ "$tagged" = 1 ]; then
      return 0
    fi
  done <"$rules"
  return 1
}

# subsystem, USB vendor, USB serial (empty: none), given to the user?
while read -r subsystem vendor serial expected; do
  [ "$serial" = - ] && serial=
  if grants "$subsystem" "$vendor" "$serial"; then got=yes; else got=no; fi
  [ "$got" = "$expected" ] ||
    fail "$subsystem device $vendor serial '${serial}': given to the user: $got, expected $expected"
done <<'CASES'
usb 0403 PP000123 yes
tty 0403 PP000123 yes
tty 0403 PP yes
usb 0403 FT1X2Y3Z no
tty 0403 FT1X2Y3Z no
tty 0403 pp000123 no
tty 0403 XPP00012 no
tty 0403 - no
tty 1a86 PP000123 no
usb 10c4 PP000123 no
CASES
echo "udev rule: the meter's bridge only"

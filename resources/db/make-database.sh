#!/usr/bin/env bash
# make-database.sh OUTPUT SCHEMA [MORE.sql ...]: creates the delivered database file with
# the embedded engine (no server), replacing OUTPUT only when all succeeded.
set -euo pipefail
out=$1; shift
export FIREBIRD_LOCK=${FIREBIRD_LOCK:-${TMPDIR:-/tmp}/hvq-firebird-$(id -u)}
mkdir -p "$FIREBIRD_LOCK" "$(dirname "$out")"
tmp="$out.tmp.fb"
rm -f "$tmp"
{
  printf "CREATE DATABASE '%s' USER 'SYSDBA' PASSWORD 'tolvarine' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n" "$tmp"
  cat "$@"
} | isql-fb -q -bail -ch UTF8
mv -f "$tmp" "$out"

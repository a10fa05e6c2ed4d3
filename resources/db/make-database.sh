#!/usr/bin/env bash
# make-database.sh OUTPUT SCHEMA [MORE.sql ...]: creates the delivered database file with
# the embedded engine (no server), replacing OUTPUT only when all succeeded.
set -euo pipefail
out=$1; shift
# The engine's lock files go to a private folder of this run (a fixed name
# in a shared temporary folder could be another user's, or a link).
if [ -z "${FIREBIRD_LOCK:-}" ]; then
  FIREBIRD_LOCK=$(mktemp -d "${TMPDIR:-/tmp}/hvq-firebird-build.XXXXXX")
  trap 'rm -rf "$FIREBIRD_LOCK"' EXIT
fi
export FIREBIRD_LOCK
mkdir -p "$(dirname "$out")"
tmp="$out.tmp.fb"
rm -f "$tmp"
{
  printf "CREATE DATABASE '%s' USER 'SYSDBA' PASSWORD 'tolvarine' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;\n" "$tmp"
  cat "$@"
} | isql-fb -q -bail -ch UTF8
mv -f "$tmp" "$out"

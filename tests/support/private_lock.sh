#!/usr/bin/env bash
# Runs one test with a lock folder of its own for the embedded database engine (FIREBIRD_LOCK),
# made for this run and removed after it. The engine keeps the locks of every process that opens a
# file in that folder; the machine's own (/tmp/firebird) is shared by everything on it, and a
# process killed there at the wrong moment (as the tests kill and pause their servers) would hang
# every later attach on it. The test's exit status is kept.
#   private_lock.sh PROGRAM [ARGS...]
set -u
lock=$(mktemp -d "${TMPDIR:-/tmp}/ceptarn-test-lock.XXXXXX") || { echo "private_lock.sh: no lock folder" >&2; exit 1; }
export FIREBIRD_LOCK=$lock
"$@"
status=$?
rm -rf "$lock"
exit $status

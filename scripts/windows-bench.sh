#!/usr/bin/env bash
# A UF's load from a local database file: the Windows program under Wine (its embedded engine) and
# the Linux program (Debian's engine) on the same file, in turns, the rows read from the file each
# time (no kept rows). Prints each round, the medians and their ratio (Wine / Linux).
#   scripts/windows-bench.sh DATABASE.FDB [UF] [ROUNDS]
# Needs scripts/windows.sh --window-check and scripts/build.sh done first (build-windows/ and
# build/tests/window_check), Xvfb and Wine. Runs in a Wine prefix of its own, on an Xvfb of its own,
# both removed at the end. A read-only database is only read; a writable one is opened by both
# engines in turn, never at once.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
database=$(realpath "$1") uf=${2:-SP} rounds=${3:-7}
folder=$root/build-windows/CepTarnCon
linux_window=$root/build/tests/window_check
[ -f "$folder/CepTarnCon.exe" ] && [ -f "$root/build-windows/window_check.exe" ] ||
  { echo "run scripts/windows.sh --window-check first" >&2; exit 1; }
[ -x "$linux_window" ] || { echo "run scripts/build.sh first" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && timeout 30 wineserver -k >/dev/null 2>&1
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x800x24 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")" WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout 300 wine wineboot --init >/dev/null 2>&1
timeout 60 wine reg add 'HKCU\Software\Wine\AppDefaults\window_check.exe\DllOverrides' /v zlib1 /d native /f >/dev/null 2>&1
app="$WINEPREFIX/drive_c/CepTarnCon"
cp -r "$folder" "$app"
cp "$root/build-windows/window_check.exe" "$app/"
printf '[Database]\r\nDatabase=%s\r\n[Cache]\r\nMemoryMB=0\r\nDiskMB=0\r\n' "$(winepath -w "$database")" > "$app/CepTarnCon.ini"
linux="$work/linux"
mkdir -p "$linux" "$work/lock"
cp "$linux_window" "$linux/"
printf '[Database]\nDatabase=%s\n[Cache]\nMemoryMB=0\nDiskMB=0\n' "$database" > "$linux/CepTarnCon.ini"

wineLoad() {
  rm -f "$app/report.txt"
  (cd "$app" && timeout 300 wine window_check.exe report.txt --load "$uf" >/dev/null 2>&1)
  tr -d '\r' < "$app/report.txt" | sed -n 's/^loaded //p'
}
linuxLoad() {
  rm -f "$linux/report.txt"
  (cd "$linux" && XDG_RUNTIME_DIR="$work" FIREBIRD_LOCK="$work/lock" QT_QPA_PLATFORM=offscreen \
    timeout 300 ./window_check report.txt --load "$uf" >/dev/null 2>&1)
  sed -n 's/^loaded //p' "$linux/report.txt"
}
wineLoad >/dev/null # the first start of a prefix sets it up
: > "$work/wine.ms"; : > "$work/linux.ms"
for round in $(seq "$rounds"); do
  w=$(wineLoad) l=$(linuxLoad)
  [ -n "$w" ] && [ -n "$l" ] || { echo "round $round: no load (Wine '$w', Linux '$l')" >&2; exit 1; }
  echo "$w" >> "$work/wine.ms"; echo "$l" >> "$work/linux.ms"
  echo "round $round: Wine $w ms, Linux $l ms"
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
wine_ms=$(median < "$work/wine.ms") linux_ms=$(median < "$work/linux.ms")
echo "$uf from $database: median $wine_ms ms under Wine, $linux_ms ms on Linux, ratio $(awk -v w="$wine_ms" -v l="$linux_ms" 'BEGIN { printf "%.2f", w / l }') ($rounds rounds each, in turns)"

#!/usr/bin/env bash
# The Windows program under Wine, installed as a user installs it:
#   run_windows_test.sh REPO WINE-TEST-DIR   (WINE-TEST-DIR holds handoff_receiver.exe)
# Builds the Windows folder and installer (scripts/windows.sh), then in a fresh Wine prefix on an
# X server of its own (Xvfb): runs the installer silently, starts the installed CepTarnCon.exe
# with no fbclient.dll in Dados and with a settings file naming a DLL that is not there (the
# "Application Error" box, read back through the clipboard with Ctrl+C, and exit status 1), and
# starts the real window without its database check (window_check.exe): its size and title, SP
# and Enter typed into the UF box through the X server moving the focus to the CEP box, and the
# window's send command reaching the Win32 receiver; last, the uninstaller, silently.
# Exits 77 (reported by CTest as skipped) when Qt for Windows is not at hand.
set -uo pipefail

repo=$(cd "$1" && pwd) wine_dir=$(cd "$2" && pwd)
cache=${CEPTARN_WINDOWS_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ceptarncon}
archive=${CEPTARN_WINDOWS_QT_SOURCE:-$repo/../shared/windows-qt}/qt6-mingw-6.4.2.tar.gz
if [ ! -x "$cache/qt6-mingw/bin/qt-cmake" ] && [ ! -f "$archive" ]; then
  echo "SKIPPED: no Qt for Windows here (neither $archive nor $cache/qt6-mingw)"
  exit 77
fi

work=$(mktemp -d)
pids=()
cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

start=$(date +%s)
"$repo/scripts/windows.sh" --window-check > "$work/build.log" 2>&1 || { cat "$work/build.log"; echo "FAIL the Windows build"; exit 1; }
tail -2 "$work/build.log"
echo "Windows build took $(( $(date +%s) - start )) s"
setup=$(ls "$repo"/build-windows/CepTarnCon-*-setup.exe | head -1)

Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x800x24 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

wine_start=$(date +%s)
timeout 300 wine wineboot --init >/dev/null 2>&1 || { echo "FAIL wineboot"; exit 1; }
timeout 60 wineserver -w
echo "Wine prefix ready in $(( $(date +%s) - wine_start )) s"

# The installer, silently.
timeout 120 wine "$setup" /S >/dev/null 2>&1
timeout 60 wineserver -w
app="$WINEPREFIX/drive_c/CepTarnCon"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Consulta CEP.lnk"
missing=""
for f in CepTarnCon.exe Uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
  libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll; do
  [ -f "$app/$f" ] || missing+=" $f"
done
[ -d "$app/Dados" ] || missing+=" Dados/"
[ -f "$menu" ] || missing+=" (Start menu entry)"
if [ -z "$missing" ]; then ok "silent install into C:\\CepTarnCon with Dados and the Start menu entry"
else fail "silent install: missing$missing"; fi

# window TITLE [SECONDS]
. "$repo/tests/support/xwindow.sh"

# startupError NAME EXPECTED-PATH: starts the installed program, reads its error box through the
# clipboard (Ctrl+C in a message box copies its text), closes it and checks the exit status.
startupError() {
  local name=$1 path=$2
  (cd "$app" && exec timeout 120 wine CepTarnCon.exe >/dev/null 2>&1) &
  local pid=$!
  local box
  if ! box=$(window "Application Error" 30); then
    fail "$name: no \"Application Error\" box"; kill $pid 2>/dev/null; wait $pid 2>/dev/null; return
  fi
  sleep 0.5
  printf '' | xclip -selection clipboard
  xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key --window "$box" ctrl+c; sleep 0.5
  local text
  text=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
  xdotool key --window "$box" Return
  wait $pid
  local status=$?
  if [[ "$text" == *"$path"* ]] && [ $status -eq 1 ]; then
    ok "$name: exit status 1, \"Application Error\": $(grep -F "$path" <<<"$text" | head -1)"
  else
    fail "$name: status $status, box text: $text"
  fi
}
startupError "no fbclient.dll in Dados" 'C:\CepTarnCon\Dados\fbclient.dll'
printf '[Database]\r\nVendorLib=C:\\Fornecedor\\fbclient.dll\r\n' > "$app/CepTarnCon.ini"
startupError "VendorLib naming a missing DLL" 'C:\Fornecedor\fbclient.dll'
rm -f "$app/CepTarnCon.ini"

# The window itself, with the receiving application's window there for the hand-off.
cp "$repo/build-windows/window_check.exe" "$wine_dir/handoff_receiver.exe" "$app/"
cd "$app" || exit 1
timeout 90 wine handoff_receiver.exe received.txt ready TRepFo002 >/dev/null 2>&1 &
receiver=$!
for _ in $(seq 300); do [ -e ready ] && break; sleep 0.1; done
[ -e ready ] || fail "the receiving window did not come up"
timeout 90 wine window_check.exe report.txt >/dev/null 2>&1 &
checker=$!
if win=$(window "CONSULTA CEP" 30); then
  sleep 1
  geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
  shown=$(head -1 report.txt)
  if [ "$shown" = 'window 805x426 "CONSULTA CEP"' ]; then ok "the window: $shown (X window $geometry)"
  else fail "the window: $shown (X window $geometry)"; fi
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  sleep 0.5
  xdotool type --delay 150 SP
  xdotool key Return
else
  fail "no window titled CONSULTA CEP"
fi
wait $checker
checker_status=$?
wait $receiver
receiver_status=$?
focus=$(grep '^focus' report.txt | tr '\n' ' ')
if [[ "$focus" == *"focus UFTarn focus EditCep"* ]]; then ok "SP and Enter in the UF box: the focus moves to the CEP box"
else fail "focus: $focus"; fi
expected='TRepFo002 1025 Parametro 01310-100\r\nAVENIDA PAULISTA\r\nBELA VISTA\r\nSÃO PAULO\r\nSP\r\n'
received=$(cat received.txt 2>/dev/null)
if [ "$received" = "$expected" ] && [ $checker_status -eq 0 ] && [ $receiver_status -eq 0 ]; then
  ok "the window's send command reaches the Win32 receiver"
else
  fail "hand-off: received '$received' (window status $checker_status, receiver $receiver_status)"
fi

# The uninstaller, silently: the program goes, the office's database stays.
cd "$work" || exit 1
rm -f "$app/window_check.exe" "$app/handoff_receiver.exe" "$app"/received.txt "$app"/report.txt "$app"/ready
: > "$app/Dados/CEPTARN.FDB"
timeout 120 wine 'C:\CepTarnCon\Uninstall.exe' /S >/dev/null 2>&1
timeout 60 wineserver -w
left=$(cd "$app" && find . -mindepth 1 | sort | tr '\n' ' ')
if [ "$left" = "./Dados ./Dados/CEPTARN.FDB " ] && [ ! -e "$menu" ]; then ok "silent uninstall keeps Dados"
else fail "uninstall left: $left"; fi

echo "Windows test took $(( $(date +%s) - start )) s"
[ $failures -eq 0 ]

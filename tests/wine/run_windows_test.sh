#!/usr/bin/env bash
# The Windows program under Wine, installed as a user installs it:
#   run_windows_test.sh REPO WINE-TEST-DIR LINUX-MKDB LINUX-WINDOW-CHECK
# (WINE-TEST-DIR holds handoff_receiver.exe; the last two are the Linux builds of ceptarn-mkdb and
# of the window driver tests/wine/window_check.cpp.)
# Builds the Windows folder and installer (scripts/windows.sh), then in a fresh Wine prefix on an
# X server of its own (Xvfb):
# - the installer, silently: the programs (the builder's window among them), Dados with fbclient.dll
#   and the embedded engine, Qt's Portuguese catalogue, zlib1.dll, the licences of all it ships,
#   the Start menu entries, the uninstall entry's icon, publisher, version and size; run again, it
#   keeps a site's own fbclient.dll and puts nothing beside it;
# - the settings beside the program (also as UTF-16), in the user's and in the system's settings
#   folder; the defaults in Dados beside the program, the row cache in %LOCALAPPDATA%; Qt's own
#   words in Portuguese under pt_BR;
# - the installed CepTarnCon.exe's start-up errors ("Application Error" box read back through the
#   clipboard): no database yet, whose advice names the builder beside the program, a wrong
#   password, a closed port, a missing VendorLib;
# - one PC, no server: the first-run box's button opens the installed builder's window, which builds
#   the demo addresses, and the program then opens on them and loads SP; ceptarn-mkdb.exe with an
#   accented folder prints it right; the real window (window_check.exe) with no settings at all: SP, CEP 01310 fills the copy boxes with
#   the file's row, a street narrows the grid, Ctrl+C in the grid puts the CEP on the clipboard, the
#   send command hands the row to the Win32 receiver; two copies load at once while the builder
#   rebuilds the same file, then both read the new build; a rebuild while a copy holds the file
#   says that it is in use and what to do, and leaves it as it was; SP's load time from the file
#   under Wine beside the Linux window's on the same file;
# - then through a private Linux Firebird server on 127.0.0.1 holding the demo database, with a
#   password holding , ; " as written in the settings: the same window checks; the server paused
#   (SIGSTOP): the error box within the attach wait while the window goes on answering; resumed,
#   the next key loads; wire compression through a firebird.conf beside fbclient.dll;
#   ceptarn-mkdb.exe building a directory zip onto the server as a user whose password has
#   accents, the same rows as the Linux build; SP's load time under Wine beside the Linux window's;
# - the uninstaller, silently: the database and the user's settings stay, the row cache and the
#   engine's log go;
# - installed again into another folder (with a blank in its name): the start-up error and the
#   advice name that folder, the advice builds there, the program loads SP from it.
# Exits 77 (reported by CTest as skipped) when Qt for Windows or the client library for Windows is
# not at hand, or the Firebird server is not installed.
set -uo pipefail

repo=$(cd "$1" && pwd) wine_dir=$(cd "$2" && pwd) linux_mkdb=$(realpath "$3") linux_window=$(realpath "$4")
cache=${CEPTARN_WINDOWS_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ceptarncon}
archive=${CEPTARN_WINDOWS_QT_SOURCE:-$repo/../shared/windows-qt}/qt6-mingw-6.4.2.tar.gz
fbclient_source=${CEPTARN_WINDOWS_FBCLIENT_SOURCE:-$repo/../shared/windows-fbclient}
if [ ! -x "$cache/qt6-mingw/bin/qt-cmake" ] && [ ! -f "$archive" ]; then
  echo "SKIPPED: no Qt for Windows here (neither $archive nor $cache/qt6-mingw)"
  exit 77
fi
if [ ! -f "$fbclient_source/fbclient.dll" ] && [ ! -f "$cache/fbclient-mingw/fbclient.dll" ]; then
  echo "SKIPPED: no Firebird client library for Windows here (neither $fbclient_source/fbclient.dll nor $cache/fbclient-mingw)"
  exit 77
fi
if [ ! -x /usr/sbin/firebird ] || ! command -v isql-fb >/dev/null; then
  echo "SKIPPED: the Firebird server or isql-fb is not installed (./test.sh installs them)"
  exit 77
fi

work=$(mktemp -d)
# The Linux engine's locks in this run's own folder, never the machine's.
export FIREBIRD_LOCK="$work/linux-lock"; mkdir -p "$FIREBIRD_LOCK"
pids=()
. "$repo/tests/wine/firebird_server.sh"
cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1
  fb_stop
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
# Wine has a zlib1.dll of its own: the programs take the one installed beside them, as on Windows.
for exe in CepTarnCon.exe window_check.exe ceptarn-mkdb.exe; do
  timeout 60 wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe\\DllOverrides" /v zlib1 /d native /f >/dev/null 2>&1
done
timeout 60 wineserver -w
echo "Wine prefix ready in $(( $(date +%s) - wine_start )) s"

# The installer, silently.
timeout 120 wine "$setup" /S >/dev/null 2>&1
timeout 60 wineserver -w
app="$WINEPREFIX/drive_c/CepTarnCon"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Consulta CEP.lnk"
missing=""
for f in CepTarnCon.exe CepTarnBase.exe ceptarn-mkdb.exe Uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll \
  libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
  Dados/fbclient.dll Dados/plugins/engine12.dll Dados/intl/fbintl.dll Dados/intl/fbintl.conf Dados/icuuc72.dll \
  Dados/icuin72.dll Dados/icudt72l.dat Dados/firebird.msg Dados/CepTarnCon-client.txt translations/qtbase_pt_BR.qm \
  licences/fbclient-copyright.txt licences/icu-copyright.txt licences/zlib1-copyright.txt licences/libzip-LICENSE.txt \
  licences/zlib-LICENSE.txt licences/qt6-copyright.txt licences/LGPL-3.txt licences/GPL-3.txt licences/README.txt \
  licences/mingw-gcc-runtime-copyright.txt licences/mingw-w64-winpthreads-copyright.txt; do
  [ -f "$app/$f" ] || missing+=" $f"
done
[ -f "$menu" ] || missing+=" (Start menu entry)"
[ -f "$(dirname "$menu")/Base de CEPs.lnk" ] || missing+=" (Start menu entry Base de CEPs)"
grep -q "apt-get source qt6-base=" "$app/licences/README.txt" 2>/dev/null || missing+=" (where Qt's source is)"
if [ -z "$missing" ]; then ok "silent install into C:\\CepTarnCon: the programs, Dados with fbclient.dll and the engine, Qt's Portuguese, zlib1.dll, the licences with Qt's source, the Start menu entries"
else fail "silent install: missing$missing"; fi
entry=$(timeout 60 wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\CepTarnCon' 2>/dev/null | tr -d '\r')
size_kb=$(sed -n 's/.*EstimatedSize *REG_DWORD *//p' <<<"$entry")
if grep -q 'DisplayIcon.*C:\\CepTarnCon\\CepTarnCon.exe,0' <<<"$entry" && grep -q 'Publisher.*SistemasTarn' <<<"$entry" &&
  grep -q "DisplayVersion.*$(sed -n 's/^project(CepTarnCon VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")" <<<"$entry" &&
  [ $((size_kb)) -gt 20000 ]; then
  ok "the uninstall entry: the program's icon, publisher, version and size ($((size_kb)) KB)"
else fail "the uninstall entry: $entry"; fi
# Installed again over a site's own client library (no installer's note beside it): that one
# stays, and no engine is put beside it.
cp -r "$app/Dados" "$work/dados"
rm -r "$app/Dados"/*
printf 'the site'"'"'s own client library\n' > "$app/Dados/fbclient.dll"
timeout 120 wine "$setup" /S >/dev/null 2>&1
timeout 60 wineserver -w
if grep -q "site's own" "$app/Dados/fbclient.dll" && [ "$(ls "$app/Dados")" = fbclient.dll ]; then
  ok "installed again, the site's own fbclient.dll is kept, with nothing put beside it"
else fail "installed again over the site's own client: Dados holds $(ls "$app/Dados" | tr '\n' ' ')"; fi
rm -r "$app/Dados" && cp -r "$work/dados" "$app/Dados"

# The settings file: beside the program first, then the user's folder, then the system's.
user_ini="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/CepTarnCon/CepTarnCon.ini"
system_ini="$WINEPREFIX/drive_c/ProgramData/CepTarnCon/CepTarnCon.ini"
mkdir -p "$(dirname "$user_ini")" "$(dirname "$system_ini")"
cp "$repo/build-windows/window_check.exe" "$wine_dir/handoff_receiver.exe" "$app/"
settingsOf() { rm -f "$app/report.txt"; (cd "$app" && timeout 60 wine window_check.exe report.txt --settings >/dev/null 2>&1); tr -d '\r' < "$app/report.txt" | tr '\n' ' '; }
printf '[Database]\r\nDatabase=sistema:/cep/CEPTARN.FDB\r\nAttachTimeout=7\r\n' > "$system_ini"
printf '[Database]\r\nDatabase=usuario:/cep/CEPTARN.FDB\r\nCharacterSet=WIN1252\r\n' > "$user_ini"
printf '[Database]\r\nDatabase=exe:/cep/CEPTARN.FDB\r\nLoadTimeout=9\r\n' > "$app/CepTarnCon.ini"
beside=$(settingsOf)
# Saved by Notepad as "Unicode": UTF-16 with its byte-order mark.
{ printf '\xff\xfe'; printf '[Database]\r\nDatabase=utf16:/cep/CEPTARN.FDB\r\nCharacterSet=UTF8\r\n' | iconv -f UTF-8 -t UTF-16LE; } \
  > "$app/CepTarnCon.ini"
utf16=$(settingsOf); rm "$app/CepTarnCon.ini"
user=$(settingsOf); rm "$user_ini"
system=$(settingsOf); rm "$system_ini"
defaults=$(LANG=pt_BR.UTF-8 settingsOf)
if [[ "$beside" == *'C:\CepTarnCon\CepTarnCon.ini database exe:/cep/CEPTARN.FDB charset none attach 5 load 9'* ]] &&
  [[ "$user" == *'\AppData\Local\CepTarnCon\CepTarnCon.ini database usuario:/cep/CEPTARN.FDB charset WIN1252 attach 5 load 5'* ]] &&
  [[ "$system" == *'C:\ProgramData\CepTarnCon\CepTarnCon.ini database sistema:/cep/CEPTARN.FDB charset none attach 7 load 5'* ]]; then
  ok "settings found beside the program, then in %LOCALAPPDATA%, then in C:\\ProgramData"
else
  fail "settings: beside [$beside] user [$user] system [$system]"
fi
if [[ "$utf16" == *'database utf16:/cep/CEPTARN.FDB charset UTF8'* ]]; then ok "a UTF-16 settings file with its byte-order mark is read"
else fail "UTF-16 settings: $utf16"; fi
if [[ "$defaults" == *'database C:\CepTarnCon\Dados\CEPTARN.FDB charset none attach 5 load 5 client C:\CepTarnCon\Dados\fbclient.dll cache C:\users\'*'\AppData\Local\CepTarnCon\cache qt &Desfazer'* ]]; then
  ok "no settings: the database and client in C:\\CepTarnCon\\Dados, the row cache in %LOCALAPPDATA%\\CepTarnCon, Qt's own words in Portuguese"
else fail "defaults: $defaults"; fi

. "$repo/tests/support/xwindow.sh"

# startupError NAME EXPECTED...: starts the installed program, reads its error box through the
# clipboard (Ctrl+C in a message box copies its text), closes it and checks the exit status and
# that the text holds each EXPECTED.
startupError() {
  local name=$1
  shift
  (cd "$app" && exec timeout 120 wine CepTarnCon.exe >/dev/null 2>&1) &
  local pid=$!
  local box
  if ! box=$(window "Application Error" 40); then
    fail "$name: no \"Application Error\" box"; kill $pid 2>/dev/null; wait $pid 2>/dev/null; return
  fi
  sleep 0.5
  printf '' | xclip -selection clipboard
  xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key --window "$box" ctrl+c; sleep 0.5
  local text
  text=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
  xdotool key --window "$box" Escape
  wait $pid
  local status=$? expected missing=""
  for expected in "$@"; do [[ "$text" == *"$expected"* ]] || missing+=" [$expected]"; done
  if [ -z "$missing" ] && [ $status -eq 1 ]; then
    ok "$name: exit status 1, \"Application Error\": $(grep -F "$1" <<<"$text" | head -1)"
  else
    fail "$name: status $status, lacking$missing in the box text: $text"
  fi
}
ini() { printf '[Database]\r\n'; printf '%s\r\n' "$@"; }
advice='"C:\CepTarnCon\ceptarn-mkdb.exe" --demo "C:\CepTarnCon\Dados\CEPTARN.FDB"'
startupError "no database file and no settings" 'There is no address database at "C:\CepTarnCon\Dados\CEPTARN.FDB"' "$advice"
# In the user's language: Windows tells the program it, Wine takes it from LANG.
LANG=pt_BR.UTF-8 startupError "no database, in Portuguese" \
  'Não há banco de dados de endereços em "C:\CepTarnCon\Dados\CEPTARN.FDB"' "$advice"
usage_pt=$(cd "$app" && LANG=pt_BR.UTF-8 timeout 60 wine ceptarn-mkdb.exe 2>&1 | tr -d '\r')
if [[ "$usage_pt" == *'ceptarn-mkdb: ENTRADA e SAÍDA são necessárias'* ]] && [[ "$usage_pt" == *'uso: ceptarn-mkdb [OPÇÕES]'* ]]; then
  ok "ceptarn-mkdb.exe in Portuguese: $(head -1 <<<"$usage_pt")"
else fail "ceptarn-mkdb.exe in Portuguese: $usage_pt"; fi
ini "Database=127.0.0.1/3050:C:\\Fornecedor\\CEPTARN.FDB" "VendorLib=C:\\Fornecedor\\fbclient.dll" > "$app/CepTarnCon.ini"
startupError "VendorLib naming a missing DLL" 'C:\Fornecedor\fbclient.dll'
rm "$app/CepTarnCon.ini"

# report PATTERN [SECONDS]: waits for a line of the window's report matching PATTERN, prints it.
report() {
  local tries=$(( ${2:-30} * 10 )) line
  while [ $tries -gt 0 ]; do
    line=$(tr -d '\r' < "$app/report.txt" 2>/dev/null | grep -E -- "$1" | tail -1)
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.1; tries=$((tries - 1))
  done
  return 1
}
# The query that counts the rows with the values of a copy line (CEP formatted 12345-678).
countSql() {
  local cep street district city uf
  IFS='|' read -r cep street district city uf <<<"$1"
  q() { printf "'%s'" "${1//\'/\'\'}"; }
  printf 'set list on;\nselect count(*) as N from CEPTARN where CEP = %s and LOGRADOURO = %s and BAIRRO = %s and CIDADE = %s and UF = %s;\n' \
    "$(q "${cep/-/}")" "$(q "$street")" "$(q "$district")" "$(q "$city")" "$(q "$uf")"
}
serverRows() { countSql "$1" | fb_isql "$remote" 2>&1 | sed -n 's/^N *//p'; }
# The same in the local file, read by the Linux engine with locks of its own (the file is read-only).
localIsql() { FIREBIRD_LOCK="$work/linux-lock" timeout 120 isql-fb -q -ch UTF8 -user SYSDBA "$app/Dados/CEPTARN.FDB"; }
localRows() { countSql "$1" | localIsql 2>&1 | sed -n 's/^N *//p'; }

# windowChecks WHERE ROWS: the real window as typed into: SP, CEP 01310 in the copy boxes (a row
# that ROWS counts once), a street narrowing the grid, Ctrl+C, the hand-off. Sets `current`.
windowChecks() {
  local where=$1 rows_of=$2 receiver checker checker_status receiver_status received expected copied="" clip=""
  local loaded before after win
  cd "$app" || exit 1
  rm -f report.txt received.txt ready
  timeout 120 wine handoff_receiver.exe received.txt ready TRepFo002 >/dev/null 2>&1 &
  receiver=$!
  for _ in $(seq 300); do [ -e ready ] && break; sleep 0.1; done
  [ -e ready ] || fail "the receiving window did not come up"
  timeout 120 wine window_check.exe report.txt >/dev/null 2>&1 &
  checker=$!
  if win=$(window "CONSULTA CEP" 40); then
    sleep 1
    xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
    sleep 0.5
    xdotool type --delay 150 SP; xdotool key Return
    if loaded=$(report '^loaded' 60); then ok "$where: SP loaded through the installed fbclient.dll (${loaded#loaded } ms after the UF box named it)"
    else fail "$where: SP did not load: $(tr -d '\r' < report.txt | tr '\n' ' ')"; fi
    xdotool type --delay 150 01310
    if copied=$(report '^copy 01310-' 20); then
      copied=${copied#copy }
      if [ "$($rows_of "$copied")" = 1 ]; then ok "$where: CEP 01310 fills the copy boxes with its row $copied"
      else fail "$where: CEP 01310: the copy boxes hold $copied, not a row of it"; fi
    else fail "$where: CEP 01310: the copy boxes stay empty: $(tr -d '\r' < report.txt | tail -3 | tr '\n' ' ')"; fi
    before=$(report '^rows' 5); before=${before#rows }
    xdotool key Return; sleep 0.5
    xdotool type --delay 150 PAULISTA; sleep 1.5
    after=$(report '^rows' 5); after=${after#rows }
    if [ "${after:-0}" -gt 0 ] && [ "${after:-0}" -lt "${before:-0}" ]; then ok "$where: the street PAULISTA narrows the grid from $before to $after rows"
    else fail "$where: the street search: $before rows, then $after"; fi
    xdotool key Down; sleep 0.8
    current=$(report '^copy' 5); current=${current#copy }
    printf '' | xclip -selection clipboard
    xdotool key ctrl+c; sleep 0.8
    clip=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
    if [ -n "$clip" ] && [ "$clip" = "${current%%|*}" ]; then ok "$where: Ctrl+C in the grid puts $clip on the clipboard"
    else fail "$where: Ctrl+C in the grid: clipboard '$clip', current row $current"; fi
    touch send
  else
    fail "$where: no window titled CONSULTA CEP: $(tr -d '\r' < report.txt 2>/dev/null | tr '\n' ' ')"
  fi
  wait $checker
  checker_status=$?
  wait $receiver
  receiver_status=$?
  received=$(cat received.txt 2>/dev/null)
  expected="TRepFo002 1025 Parametro ${current//|/\\r\\n}\\r\\n"
  if [ -n "${current:-}" ] && [ "$received" = "$expected" ] && [ $checker_status -eq 0 ] && [ $receiver_status -eq 0 ]; then
    ok "$where: the send command hands the row to the Win32 receiver: $received"
  else
    fail "$where: hand-off: received '$received', expected '$expected' (window status $checker_status, receiver $receiver_status)"
  fi
}

# One PC, no server anywhere: the first-run advice as typed in cmd builds the demo database.
user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
# runInCmd NAME LINE...: the LINEs as a user types them in cmd, from the user's folder.
runInCmd() {
  printf '%s\r\n' "${@:2}" > "$user_dir/$1.bat"
  (cd "$user_dir" && timeout 180 wine cmd /c "C:\\users\\$(id -un)\\$1.bat" 2>&1 | tr -d '\r')
}
# activate WINDOW: the window to type into.
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; sleep 0.5; }
# The first run as a clerk meets it: the program's box, its button, the builder's window building the
# demo addresses, and the program opening on them, which loads SP (Ctrl+C in its grid gives a CEP of
# 01310).
first_start=$(date +%s)
(cd "$app" && exec timeout 400 wine CepTarnCon.exe >/dev/null 2>&1) &
first=$!
first_cep=""
if box=$(window "Application Error" 40); then
  activate "$box"; xdotool key Return
  if base=$(window "Address database" 60); then
    activate "$base"; xdotool key alt+d; sleep 0.3; xdotool key alt+b
    for _ in $(seq 1800); do [ -f "$app/Dados/CEPTARN.FDB" ] && break; sleep 0.1; done
    sleep 1
    activate "$base"; xdotool key alt+c
    if win=$(window "CONSULTA CEP" 60); then
      sleep 1; activate "$win"
      xdotool type --delay 150 SP; xdotool key Return; xdotool type --delay 150 01310
      for _ in $(seq 30); do
        xdotool key Down; sleep 0.5; printf '' | xclip -selection clipboard; xdotool key ctrl+c; sleep 0.5
        first_cep=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
        [[ "$first_cep" == 01310-* ]] && break
        xdotool key Escape; sleep 0.3
      done
      xdotool key Escape Escape Escape Escape
    fi
  fi
fi
timeout 30 tail --pid=$first -f /dev/null; kill $first 2>/dev/null; wait $first 2>/dev/null
if [[ "$first_cep" == 01310-* ]] && [ -f "$app/Dados/CEPTARN.FDB" ]; then
  ok "first run: the box's button opens the installed builder's window, which builds the demo addresses; the program then opens on them and loads SP (Ctrl+C gives $first_cep; $(( $(date +%s) - first_start )) s)"
else fail "first run through the builder's window: database $(ls "$app/Dados/CEPTARN.FDB" 2>&1), CEP '$first_cep'"; fi

# An accented folder, typed and printed whole (UTF-16 paths throughout, UTF-8 on the console), and a
# file that is not there named with the folder it was looked for in.
accented="$user_dir/São Paulo"
mkdir -p "$accented"
printf 'CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF\r\n01310100\tAVENIDA PAULISTA\tBELA VISTA\tSÃO PAULO\tSP\r\n' > "$accented/in.tsv"
win_accented="C:\\users\\$(id -un)\\São Paulo"
accented_log=$(cd "$app" && timeout 120 wine ceptarn-mkdb.exe "$win_accented\\in.tsv" "$win_accented\\CEPTARN.FDB" 2>&1 | tr -d '\r')
missing_log=$(cd "$app" && timeout 120 wine ceptarn-mkdb.exe --from directory "$win_accented\\eDNE_Basico_2411.zip" "$win_accented\\X.FDB" 2>&1 | tr -d '\r')
if [[ "$accented_log" == *"wrote 1 addresses to $win_accented\\CEPTARN.FDB in"* ]] &&
  [[ "$missing_log" == *"there is no \"eDNE_Basico_2411.zip\" in the folder \"$win_accented\""* ]]; then
  ok "an accented folder printed whole: $(head -1 <<<"$accented_log"); $missing_log"
else fail "an accented folder: $accented_log / $missing_log"; fi
rm -rf "$accented"
mkdir -p "$work/linux-lock"
windowChecks "the local file, no settings" localRows
if [ -d "$user_dir/AppData/Local/CepTarnCon/lock" ] && [ ! -e "$WINEPREFIX/drive_c/ProgramData/firebird" ] &&
  ls "$user_dir"/AppData/Local/CepTarnCon/cache/*/SP.ufrows >/dev/null 2>&1; then
  ok "the engine's locks in %LOCALAPPDATA%\\CepTarnCon\\lock, SP's rows kept in %LOCALAPPDATA%\\CepTarnCon\\cache"
else fail "the user's folder: $(cd "$user_dir/AppData/Local" && find CepTarnCon 2>/dev/null | tr '\n' ' '); ProgramData: $(ls "$WINEPREFIX/drive_c/ProgramData")"; fi

# Two copies of the program load SP from the file at once, the builder rebuilding it meanwhile
# (the rows are read from the file each time: nothing kept).
printf '[Cache]\r\nMemoryMB=0\r\nDiskMB=0\r\n' > CepTarnCon.ini
cp window_check.exe window_check2.exe
before_build=$(stat -c %Y.%i Dados/CEPTARN.FDB)
twoLoads() {
  rm -f r1.txt r2.txt
  timeout 120 wine window_check.exe r1.txt --load SP >/dev/null 2>&1 &
  local a=$!
  timeout 120 wine window_check2.exe r2.txt --load SP >/dev/null 2>&1 &
  local b=$!
  wait $a; local sa=$?; wait $b; local sb=$?
  [ $sa -eq 0 ] && [ $sb -eq 0 ] && grep -q '^loaded' r1.txt && grep -q '^loaded' r2.txt
}
timeout 120 wine ceptarn-mkdb.exe --force --demo 'C:\CepTarnCon\Dados\CEPTARN.FDB' > "$work/rebuild.log" 2>&1 &
builder=$!
twoLoads; together=$?
wait $builder; builder_status=$?
twoLoads; after_build=$?
if [ $together -eq 0 ] && [ $builder_status -eq 0 ] && [ $after_build -eq 0 ] && [ "$(stat -c %Y.%i Dados/CEPTARN.FDB)" != "$before_build" ]; then
  ok "two copies load SP from the file at once while the builder rebuilds it, and both read the new build"
else
  fail "two copies and the builder: loads $together then $after_build, builder $builder_status: $(tr -d '\r' < r1.txt r2.txt | tr '\n' ' ') $(tr -d '\r' < "$work/rebuild.log")"
fi

# A rebuild while a copy of the program holds the file open (longer than the builder waits for it):
# the message says that it is in use and what to do, and the database is as it was.
printf 'CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF\r\n01310100\tAVENIDA PAULISTA\tBELA VISTA\tSAO PAULO\tSP\r\n' > one.tsv
rm -f report.txt release
timeout 180 wine window_check.exe report.txt --hold >/dev/null 2>&1 &
holder=$!
if report '^held' 60 >/dev/null; then
  before_held=$(stat -c %Y.%i Dados/CEPTARN.FDB)
  timeout 120 wine ceptarn-mkdb.exe --force one.tsv 'C:\CepTarnCon\Dados\CEPTARN.FDB' > "$work/held.log" 2>&1
  held_status=$?
  held_log=$(tr -d '\r' < "$work/held.log")
  touch release
  wait $holder
  if [ $held_status -eq 1 ] && [[ "$held_log" == *'is in use by another program'* ]] &&
    [[ "$held_log" == *'Close the programs that use it'* ]] && [ "$(stat -c %Y.%i Dados/CEPTARN.FDB)" = "$before_held" ] &&
    [ -z "$(ls -A Dados | grep building)" ]; then
    ok "a rebuild while a copy holds the file: $held_log"
  else fail "a rebuild while a copy holds the file: status $held_status, $held_log; $(ls -A Dados | tr '\n' ' ')"; fi
else
  touch release; wait $holder; fail "the holding copy did not attach: $(tr -d '\r' < report.txt)"
fi
rm -f one.tsv release

# SP's load time from the file: under Wine, and by the Linux window on the same file, in turns.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
linux_local="$work/linux-local"
mkdir -p "$linux_local"
cp "$linux_window" "$linux_local/"
printf '[Database]\nDatabase=%s\n[Cache]\nMemoryMB=0\nDiskMB=0\n' "$app/Dados/CEPTARN.FDB" > "$linux_local/CepTarnCon.ini"
: > "$work/wine-local.ms"; : > "$work/linux-local.ms"
for _ in 1 2 3; do
  rm -f report.txt; timeout 120 wine window_check.exe report.txt --load SP >/dev/null 2>&1
  tr -d '\r' < report.txt | sed -n 's/^loaded //p' >> "$work/wine-local.ms"
  (cd "$linux_local" && FIREBIRD_LOCK="$work/linux-lock" QT_QPA_PLATFORM=offscreen timeout 120 ./"$(basename "$linux_window")" report.txt --load SP >/dev/null 2>&1)
  sed -n 's/^loaded //p' "$linux_local/report.txt" >> "$work/linux-local.ms"
done
wine_ms=$(median < "$work/wine-local.ms") linux_ms=$(median < "$work/linux-local.ms")
if [ -n "$wine_ms" ] && [ -n "$linux_ms" ]; then
  ok "SP's load from the local file: $wine_ms ms under Wine, $linux_ms ms on Linux (ratio $(awk -v w="$wine_ms" -v l="$linux_ms" 'BEGIN { printf "%.2f", w / l }'); rounds $(tr '\n' ' ' < "$work/wine-local.ms")/ $(tr '\n' ' ' < "$work/linux-local.ms"))"
else fail "SP's load from the local file: Wine '$wine_ms' ms, Linux '$linux_ms' ms"; fi
rm -f CepTarnCon.ini window_check2.exe r1.txt r2.txt

# The server, with the demo database built onto it by the Linux builder. SYSDBA's password holds
# the characters a settings file must keep as written.
password='Cep,Tarn;"2026"'
mkdir -p "$work/server" "$work/data"
cd "$work" || exit 1
fb_start "$work/server" "$password" || { echo "FAIL the Firebird server"; exit 1; }
server_db="$work/data/CEPTARN.FDB"
remote="127.0.0.1/$fb_port:$server_db"
ISC_PASSWORD=$password "$linux_mkdb" --demo "$remote" > "$work/demo.log" 2>&1 ||
  { cat "$work/demo.log"; echo "FAIL the demo database on the server"; exit 1; }
echo "Firebird server on 127.0.0.1:$fb_port with the demo database ($(head -1 "$work/demo.log"))"

ini "Database=$remote" "Password=not the password" > "$app/CepTarnCon.ini"
startupError "a wrong password" 'Your user name and password are not defined'
closed=$(fb_free_port)
ini "Database=127.0.0.1/$closed:$server_db" "Password=$password" > "$app/CepTarnCon.ini"
startupError "a closed port" 'Unable to complete network request to host "127.0.0.1"' \
  "Connecting to the address database \"127.0.0.1/$closed:$server_db\" failed:"

# The window through a server: the password as written, UTF8 asked for.
ini "Database=$remote" "User_Name=SYSDBA" "Password=$password" "CharacterSet=UTF8" "AttachTimeout=3" "LoadTimeout=3" \
  > "$app/CepTarnCon.ini"
windowChecks "the server" serverRows

# The server paused: the error comes within the attach wait (3 s) and the window goes on answering;
# resumed, the next key loads.
rm -f report.txt
timeout 120 wine window_check.exe report.txt >/dev/null 2>&1 &
checker=$!
if win=$(window "CONSULTA CEP" 40); then
  sleep 1
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  sleep 0.5
  kill -STOP "$fb_pid"
  xdotool type --delay 150 RJ; xdotool key Return; xdotool type 2
  if error=$(report '^error' 20); then
    read -r _ after_key gap text <<<"$error"
    if [ "$after_key" -le 4500 ] && [ "$gap" -lt 1000 ] && [[ "$text" == *"did not answer within 3 s"* ]]; then
      ok "server paused: the error box $after_key ms after the key, the event loop's longest pause $gap ms: $text"
    else fail "server paused: $error"; fi
  else fail "server paused: no error box: $(tr -d '\r' < report.txt | tr '\n' ' ')"; fi
  kill -CONT "$fb_pid"
  xdotool key 0
  if report '^loaded' 30 >/dev/null; then ok "server resumed: the next key loads RJ"
  else fail "server resumed: no load: $(tr -d '\r' < report.txt | tr '\n' ' ')"; fi
  xdotool key Escape Escape Escape
else
  kill -CONT "$fb_pid"
  fail "no window titled CONSULTA CEP for the paused server"
fi
timeout 30 tail --pid=$checker -f /dev/null; kill $checker 2>/dev/null; wait $checker 2>/dev/null

# Wire compression, asked for in a firebird.conf beside fbclient.dll.
rm -f report.txt
(timeout 60 wine window_check.exe report.txt --wire >/dev/null 2>&1)
plain=$(tr -d '\r' < report.txt | grep '^wire')
printf 'WireCompression = true\r\n' > Dados/firebird.conf
rm -f report.txt
(timeout 60 wine window_check.exe report.txt --wire >/dev/null 2>&1)
compressed=$(tr -d '\r' < report.txt | grep '^wire')
rm -f Dados/firebird.conf
if [ "$plain" = "wire 0 1" ] && [ "$compressed" = "wire 1 1" ]; then ok "wire compression with WireCompression = true beside fbclient.dll (and encryption either way)"
else fail "wire: without firebird.conf '$plain', with it '$compressed' (compressed encrypted)"; fi

# SP's load time, under Wine and by the Linux window, through the same server (medians of 3), the
# rows read from the server each time: none kept.
nocache=("[Cache]" "MemoryMB=0" "DiskMB=0")
ini "Database=$remote" "Password=$password" "CharacterSet=UTF8" "${nocache[@]}" > "$app/CepTarnCon.ini"
wine_ms=$(for _ in 1 2 3; do rm -f report.txt; timeout 120 wine window_check.exe report.txt --load SP >/dev/null 2>&1
  tr -d '\r' < report.txt | sed -n 's/^loaded //p'; done | median)
linux_dir="$work/linux"
mkdir -p "$linux_dir"
cp "$linux_window" "$linux_dir/"
ini "Database=$remote" "Password=$password" "CharacterSet=UTF8" "${nocache[@]}" > "$linux_dir/CepTarnCon.ini"
linux_ms=$(for _ in 1 2 3; do (cd "$linux_dir" && QT_QPA_PLATFORM=offscreen timeout 120 ./"$(basename "$linux_window")" report.txt --load SP >/dev/null 2>&1)
  sed -n 's/^loaded //p' "$linux_dir/report.txt"; done | median)
if [ -n "$wine_ms" ] && [ -n "$linux_ms" ]; then
  ok "SP's load through the server: $wine_ms ms under Wine, $linux_ms ms on Linux (ratio $(awk -v w="$wine_ms" -v l="$linux_ms" 'BEGIN { printf "%.2f", w / l }'))"
else fail "SP's load time: Wine '$wine_ms' ms, Linux '$linux_ms' ms"; fi

# ceptarn-mkdb.exe builds the postal directory (a zip) onto the server; the Linux builder, the same
# zip onto the same server: the same rows.
fixture="$work/fixture"
mkdir -p "$fixture/Delimitado"
w1252() { iconv -f UTF-8 -t WINDOWS-1252 | sed 's/$/\r/'; }
printf '%s\n' '1@SP@São Paulo@@1@M@@S PAULO@3550308' '2@SP@Águas de São Pedro@13525000@0@M@@A S PEDRO@3500600' \
  '4@AC@Rio Branco@@1@M@@R BRANCO@1200401' | w1252 > "$fixture/Delimitado/LOG_LOCALIDADE.TXT"
printf '%s\n' '10@SP@1@Bela Vista@B VISTA' '11@SP@1@Sé@SE' '20@AC@4@Centro@CENTRO' | w1252 > "$fixture/Delimitado/LOG_BAIRRO.TXT"
printf '%s\n' '100@SP@1@10@@Paulista@- de 612 a 1510 - lado par@01310100@Avenida@S@Av Paulista' \
  '101@SP@1@11@@Praça da Sé@@01001000@Praça@N@Pç da Sé' '102@SP@1@10@@Boca D"Água@@01311000@Rua@S@R Boca D"Água' \
  '104@SP@1@10@@Sem CEP@@0131@Rua@S@' | w1252 > "$fixture/Delimitado/LOG_LOGRADOURO_SP.TXT"
printf '%s\n' '200@AC@4@20@@  Brasil   @   @69900001@Rua@S@R Brasil' | w1252 > "$fixture/Delimitado/LOG_LOGRADOURO_AC.TXT"
printf '%s\n' '300@SP@1@10@@Banco Exemplo S.A.@Avenida Paulista, 1000@01310901@BANCO EX' | w1252 > "$fixture/Delimitado/LOG_GRANDE_USUARIO.TXT"
printf '%s\n' '400@SP@1@11@@AC Sé@Praça da Sé, 108@01001970@S@AC SE' | w1252 > "$fixture/Delimitado/LOG_UNID_OPER.TXT"
printf '%s\n' '500@AC@4@Comunidade Bom Jesus@Ramal do Bom Jesus, s/n@69900970' | w1252 > "$fixture/Delimitado/LOG_CPC.TXT"
(cd "$fixture" && zip -qr ../eDNE_Basico_2411.zip Delimitado)
cp "$work/eDNE_Basico_2411.zip" "$app/"
win_remote="127.0.0.1/$fb_port:$work/data/WINDOWS.FDB"
linux_remote="127.0.0.1/$fb_port:$work/data/LINUX.FDB"
# As a user whose password has accents: the builder reads the environment as Unicode.
builder_password='Construção é já'
printf "create user CONSTRUTOR password '%s' using plugin Srp;\ngrant create database to user CONSTRUTOR;\ncommit;\n" \
  "$builder_password" | fb_isql "127.0.0.1/$fb_port:$work/server/security3.fdb" >/dev/null 2>&1
(cd "$app" && ISC_USER=CONSTRUTOR ISC_PASSWORD=$builder_password timeout 120 wine ceptarn-mkdb.exe eDNE_Basico_2411.zip "$win_remote" \
  > "$work/mkdb-windows.log" 2>&1)
mkdb_status=$?
ISC_PASSWORD=$password "$linux_mkdb" "$work/eDNE_Basico_2411.zip" "$linux_remote" > "$work/mkdb-linux.log" 2>&1
tableOf() { printf 'set list on;\nselect * from CEPTARN order by CEP;\n' | fb_isql "$1" 2>&1; }
win_rows=$(tableOf "$win_remote" | grep -c '^CEP ')
report_of() { tr -d '\r' < "$1" | grep -v '^ceptarn-mkdb: wrote'; }
if [ $mkdb_status -eq 0 ] && [ "$win_rows" -gt 0 ] && [ "$(tableOf "$win_remote")" = "$(tableOf "$linux_remote")" ] &&
  [ "$(report_of "$work/mkdb-windows.log")" = "$(report_of "$work/mkdb-linux.log")" ]; then
  ok "ceptarn-mkdb.exe builds the directory zip onto the server as a user whose password has accents: $win_rows rows, the same rows and report as the Linux build ($(tr -d '\r' < "$work/mkdb-windows.log" | head -1))"
else
  fail "ceptarn-mkdb.exe (status $mkdb_status, $win_rows rows):"; cat "$work/mkdb-windows.log"; echo "Linux:"; cat "$work/mkdb-linux.log"
fi

# The README's commands typed in cmd, in the folder of the zip: to the local file, and onto the
# server with the password set as the README sets it.
cp "$work/eDNE_Basico_2411.zip" "$user_dir/"
mv "$app/Dados/CEPTARN.FDB" "$work/demo.FDB"
readme_local=$(runInCmd readme-local '"C:\CepTarnCon\ceptarn-mkdb.exe" eDNE_Basico_2411.zip "C:\CepTarnCon\Dados\CEPTARN.FDB"')
readme_server=$(runInCmd readme-server "set ISC_PASSWORD=$password" \
  "\"C:\\CepTarnCon\\ceptarn-mkdb.exe\" eDNE_Basico_2411.zip 127.0.0.1/$fb_port:$work/data/CMD.FDB")
rm -f "$app/Dados/CEPTARN.FDB"
dump="$WINEPREFIX/drive_c/cepaberto"
mkdir -p "$dump"
printf '25,São Paulo,SP\n' > "$dump/states.csv"
printf '9668,São Paulo,25\n' > "$dump/cities.csv"
printf '01310100,Avenida Paulista,de 612 a 1510 - lado par,Bela Vista,9668,25\n01001000,Praça da Sé,,Sé,9668,25\n' \
  > "$dump/sp.cepaberto_parte_1.csv"
readme_dump=$(runInCmd readme-dump '"C:\CepTarnCon\ceptarn-mkdb.exe" --from dump C:\cepaberto "C:\CepTarnCon\Dados\CEPTARN.FDB"')
if [[ "$readme_local" == *"wrote $win_rows addresses to C:\\CepTarnCon\\Dados\\CEPTARN.FDB in"* ]] &&
  [[ "$readme_server" == *"wrote $win_rows addresses to 127.0.0.1/$fb_port:$work/data/CMD.FDB in"* ]] &&
  [[ "$readme_dump" == *"wrote 2 addresses to C:\\CepTarnCon\\Dados\\CEPTARN.FDB in"* ]]; then
  ok "the README's commands in cmd build the zip into Dados and onto the server, and the dump's folder into Dados"
else fail "the README's commands in cmd: $readme_local / $readme_server / $readme_dump"; fi
rm -rf "$app/Dados/CEPTARN.FDB" "$user_dir/eDNE_Basico_2411.zip" "$dump"
mv "$work/demo.FDB" "$app/Dados/CEPTARN.FDB"

# The uninstaller, silently: the program and its client set go, and the user's kept rows; the
# office's database and the user's settings stay.
cd "$work" || exit 1
rm -f "$app/window_check.exe" "$app/handoff_receiver.exe" "$app"/received.txt "$app"/report.txt "$app"/ready \
  "$app/CepTarnCon.ini" "$app/eDNE_Basico_2411.zip"
printf '[Database]\r\n' > "$user_ini"
# The engine's log, as the engine beside the client leaves it: the uninstaller removes it.
[ -f "$app/Dados/firebird.log" ] || printf 'the engine\r\n' > "$app/Dados/firebird.log"
timeout 120 wine 'C:\CepTarnCon\Uninstall.exe' /S >/dev/null 2>&1
timeout 60 wineserver -w
left=$(cd "$app" && find . -mindepth 1 | sort | tr '\n' ' ')
user_left=$(cd "$user_dir/AppData/Local" && find CepTarnCon | sort | tr '\n' ' ')
if [ "$left" = "./Dados ./Dados/CEPTARN.FDB " ] && [ ! -e "$menu" ] && [ "$user_left" = "CepTarnCon CepTarnCon/CepTarnCon.ini " ]; then
  ok "silent uninstall keeps the database and the user's settings, removes the client set, the engine's log and the kept rows"
else fail "uninstall left: $left; in %LOCALAPPDATA%: $user_left"; fi
rm "$user_ini"

# Installed into another folder: the defaults follow it.
other='C:\Programas CEP\CepTarnCon'
app="$WINEPREFIX/drive_c/Programas CEP/CepTarnCon"
# As typed in cmd: /D= last and unquoted, blanks and all.
runInCmd setup "\"$(winepath -w "$setup")\" /S /D=$other" >/dev/null
timeout 60 wineserver -w
advice="\"$other\\ceptarn-mkdb.exe\" --demo \"$other\\Dados\\CEPTARN.FDB\""
startupError "installed in $other, no database" "There is no address database at \"$other\\Dados\\CEPTARN.FDB\"" "$advice"
advice_log=$(runInCmd other "$advice")
cp "$repo/build-windows/window_check.exe" "$app/"
rm -f "$app/report.txt"
(cd "$app" && timeout 60 wine window_check.exe report.txt --settings >/dev/null 2>&1)
settings=$(tr -d '\r' < "$app/report.txt" | tr '\n' ' ')
rm -f "$app/report.txt"
(cd "$app" && timeout 120 wine window_check.exe report.txt --load SP >/dev/null 2>&1)
if [[ "$advice_log" == *"addresses to $other\\Dados\\CEPTARN.FDB in"* ]] && grep -q '^loaded' "$app/report.txt" &&
  [[ "$settings" == *"database $other\\Dados\\CEPTARN.FDB "*"client $other\\Dados\\fbclient.dll "* ]]; then
  ok "installed in $other: the advice builds there, SP loads from $other\\Dados ($(tr -d '\r' < "$app/report.txt" | grep '^loaded'))"
else fail "installed in $other: $advice_log; settings $settings; $(tr -d '\r' < "$app/report.txt" | tr '\n' ' ')"; fi
rm -f "$app/window_check.exe" "$app/report.txt"
timeout 120 wine "$other\\Uninstall.exe" /S >/dev/null 2>&1
timeout 60 wineserver -w
left=$(cd "$app" && find . -mindepth 1 | sort | tr '\n' ' ')
if [ "$left" = "./Dados ./Dados/CEPTARN.FDB " ]; then ok "uninstalled from $other"; else fail "uninstall from $other left: $left"; fi

echo "Installer: $(du -k "$setup" | cut -f1) KB; Windows test took $(( $(date +%s) - start )) s"
[ $failures -eq 0 ]

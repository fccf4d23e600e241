#!/usr/bin/env bash
# The real program under a real X server (Xvfb), driven as a user drives it with xdotool:
#   run_e2e.sh CEPTARNCON CEPTARN-MKDB WINDOW-SHOT PICTURE.png
# A copy of the executable runs beside a settings file of this test's own, on the demo database.
set -uo pipefail

exe=$1 mkdb=$2 shot=$3 picture=$4
work=$(mktemp -d)
# The engine's locks in this run's own folder, never the machine's (which a killed process can leave
# locked for everyone).
export FIREBIRD_LOCK="$work/lock"; mkdir -p "$FIREBIRD_LOCK"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
ok() { echo "ok   $*"; }

Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x800x24 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

mkdir -p "$work/app/Dados"
cp "$exe" "$work/app/CepTarnCon"
"$mkdb" --demo "$work/app/Dados/CEPTARN.FDB" >/dev/null || fail "the demo database was not built"
settings() { printf '[Database]\nDatabase=%s\nUser_Name=SYSDBA\n[Vendor]\nWebAddress=example.invalid\n' "$1" \
  > "$work/app/CepTarnCon.ini"; }

# window TITLE [SECONDS]
. "$(dirname "$0")/../support/xwindow.sh"
# Waits up to 20 s for process $1 to end; its exit status goes to $status.
ended() {
  for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || { wait "$1"; status=$?; return 0; }; sleep 0.1; done
  return 1
}
# Sends signal $1 to process $2 and waits up to a second for it to end: its exit status goes to
# $status, the time it took in ms to $took.
signalled_end() {
  local start=$(date +%s%N)
  kill -"$1" "$2"
  for _ in $(seq 50); do
    kill -0 "$2" 2>/dev/null || { wait "$2"; status=$?; took=$(( ($(date +%s%N) - start) / 1000000 )); return 0; }
    sleep 0.02
  done
  return 1
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.2; }
# What a user gets by selecting the whole box at ($1, $2) and copying it.
copied() {
  click "$1" "$2"
  xdotool key ctrl+a ctrl+c
  sleep 0.2
  xclip -o -selection clipboard 2>/dev/null
}
# Copies the box at ($1, $2) until it reads $3 (the UF may still be loading); prints what it read.
expect_box() {
  local text=""
  for _ in $(seq 40); do
    text=$(copied "$1" "$2")
    [ "$text" = "$3" ] && break
    sleep 0.25
  done
  echo "$text"
}

# Window-relative centres of the controls (client panel at 3,44).
UF="40 91" CEP="222 91" STREET="479 91" CEPCOP="60 371" LOUGCOP="205 371"

settings Dados/CEPTARN.FDB
"$work/app/CepTarnCon" &
app=$!
pids+=($app)
win=$(window "CONSULTA CEP") || fail "no window titled CONSULTA CEP"
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "805x426" ] || fail "window is $geometry, not 805x426"
xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the window does not ask to stay on top"
ok "window CONSULTA CEP, 805x426, on top"

click $UF
xdotool type --delay 40 SP
xdotool key Return
xdotool type --delay 40 01310100
got=$(expect_box $CEPCOP "01310-100")
[ "$got" = "01310-100" ] || fail "CepCop reads '$got' after UF SP, Enter, 01310100"
ok "UF, Enter, CEP: CepCop copies as 01310-100"

click $STREET
xdotool type --delay 40 "AVENIDA PAULISTA - DE 1047"
got=$(expect_box $LOUGCOP "AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR")
[ "$got" = "AVENIDA PAULISTA - DE 1047 A 1865 - LADO ÍMPAR" ] || fail "LougCop reads '$got' after a street search"
ok "street search: LougCop copies the street"

click $CEP
"$shot" "$win" "$picture" || fail "no screenshot"
ok "screenshot in $picture"

click $UF
xdotool key Escape
ended "$app" || fail "Esc in the UF box did not end the program"
[ "$status" -eq 0 ] || fail "Esc in the UF box ended the program with status $status"
ok "Esc in the UF box ends the program with status 0"

settings Dados/NONE.FDB
"$work/app/CepTarnCon" &
app=$!
pids+=($app)
box=$(window "Application Error") || fail "no Application Error box for a missing database"
xdotool search --onlyvisible --name "^CONSULTA CEP\$" >/dev/null 2>&1 && fail "the window showed despite the error"
win=$box
click 10 10
xdotool key Escape
ended "$app" || fail "the program did not end after its error box"
[ "$status" -eq 1 ] || fail "a missing database ended the program with status $status, not 1"
[ -z "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null)" ] || fail "a window remains"
ok "missing database: Application Error box, status 1, no window left"

# The first run's box opens the builder's window beside the program; once it has built the
# database and is closed, the program opens on it.
cp "$(dirname "$exe")/CepTarnBase" "$work/app/"
printf 'CEP\tLOGRADOURO\tBAIRRO\tCIDADE\tUF\n01310100\tAVENIDA PRIMEIRA\tBELA VISTA\tSÃO PAULO\tSP\n' > "$work/first.tsv"
settings Dados/FIRST.FDB
"$work/app/CepTarnCon" &
app=$!
pids+=($app)
box=$(window "Application Error") || fail "no first-run box"
xdotool windowactivate --sync "$box" 2>/dev/null; xdotool key --window "$box" Return
base=$(window "Address database" 20) || fail "the first-run box's button did not open the builder's window"
win=$base
sleep 0.5
# The box to type the input's path in, under "From a file or folder".
click 300 178
xdotool type --delay 10 "$work/first.tsv"; xdotool key Return alt+b
for _ in $(seq 300); do [ -f "$work/app/Dados/FIRST.FDB" ] && break; sleep 0.1; done
[ -f "$work/app/Dados/FIRST.FDB" ] || fail "the builder's window built no database"
sleep 0.5
xdotool key --window "$base" alt+c
win=$(window "CONSULTA CEP" 30) || fail "the program did not open on the new database"
click $UF
xdotool type --delay 40 SP
xdotool key Return
xdotool type --delay 40 01310100
got=$(expect_box $LOUGCOP "AVENIDA PRIMEIRA")
[ "$got" = "AVENIDA PRIMEIRA" ] || fail "after the first run's build, LougCop reads '$got'"
click $UF
xdotool key Escape
ended "$app" || fail "Esc did not end the program opened after the first run's build"
ok "first run: the box's button opens the builder's window, and the program opens on what it built"

# SIGTERM (a logout, a shutdown, kill) while the window's error box runs its own event loop: the
# box and the window close, and the program ends within a second with the signal's status.
cp "$work/app/Dados/CEPTARN.FDB" "$work/app/Dados/GONE.FDB"
settings Dados/GONE.FDB
"$work/app/CepTarnCon" &
app=$!
pids+=($app)
win=$(window "CONSULTA CEP") || fail "no window titled CONSULTA CEP"
rm "$work/app/Dados/GONE.FDB"
click $UF
xdotool type --delay 40 SP
xdotool key Return
xdotool type --delay 40 0
window "CepTarnCon" >/dev/null || fail "no error box for a database gone"
signalled_end TERM "$app" || fail "SIGTERM with an error box open did not end the program within a second"
[ "$status" -eq 143 ] || fail "SIGTERM with an error box open ended the program with status $status, not 143"
[ -z "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null)" ] || fail "a window remains"
ok "SIGTERM with the window's error box open: ended in $took ms, status 143"

# SIGINT (Ctrl+C) while the start-up error box (a settings mistake) is up, before any event loop
# but the box's own runs.
printf '[Database]\nDatabase=Dados/CEPTARN.FDB\n[Search]\nForgiving=sim\n' > "$work/app/CepTarnCon.ini"
"$work/app/CepTarnCon" &
app=$!
pids+=($app)
window "Application Error" >/dev/null || fail "no Application Error box for a settings mistake"
signalled_end INT "$app" || fail "SIGINT with the start-up box open did not end the program within a second"
[ "$status" -eq 130 ] || fail "SIGINT with the start-up box open ended the program with status $status, not 130"
ok "SIGINT with the start-up box open: ended in $took ms, status 130"

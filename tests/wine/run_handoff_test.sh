#!/usr/bin/env bash
# The Windows hand-off under Wine: the real Win32 port in handoff_sender.exe against
# handoff_receiver.exe, which registers the receiving classes and records what each window gets.
#   run_handoff_test.sh DIR   (DIR holds both programs)
# Runs in a throw-away Wine prefix with the null display driver, so no X server is needed.
set -uo pipefail

bin=$(cd "$1" && pwd)
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

cp "$bin/handoff_sender.exe" "$bin/handoff_receiver.exe" "$work/"
cd "$work" || exit 1
start=$(date +%s)
timeout 300 wine wineboot --init >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }
timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
timeout 60 wineserver -w
echo "Wine prefix ready in $(( $(date +%s) - start )) s"

failures=0
# check NAME TEXT EXPECTED [CLASS...]: hands TEXT over with receivers of the classes present.
check() {
  local name=$1 text=$2 expected=$3
  shift 3
  rm -f out.txt ready
  : > out.txt
  printf '%s' "$text" > text.txt
  local receiver=""
  if [ $# -gt 0 ]; then
    timeout 60 wine handoff_receiver.exe out.txt ready "$@" &
    receiver=$!
    for _ in $(seq 300); do [ -e ready ] && break; sleep 0.1; done
    if [ ! -e ready ]; then
      echo "FAIL $name: the receiver's windows did not come up"
      failures=$((failures + 1)); kill "$receiver" 2>/dev/null; return
    fi
  fi
  local sender
  sender=$(timeout 60 wine handoff_sender.exe text.txt | tr -d '\r')
  local status=0
  if [ -n "$receiver" ]; then wait "$receiver" || status=$?; fi
  local actual
  actual=$(cat out.txt)
  if [ "$actual" = "$expected" ] && [ "$sender" = "atoms left: 0" ] && [ $status -eq 0 ]; then
    echo "ok   $name"
  else
    echo "FAIL $name"
    echo "  expected: $expected"
    echo "  received: $actual"
    echo "  sender:   $sender (receiver status $status)"
    failures=$((failures + 1))
  fi
}

address=$'01310-100\r\nAVENIDA PAULISTA\r\nBELA VISTA\r\nSAO PAULO\r\nSP\r\n'
shown='01310-100\r\nAVENIDA PAULISTA\r\nBELA VISTA\r\nSAO PAULO\r\nSP\r\n'
check "both targets, TRepFo002 first" "$address" \
  "TRepFo002 1025 Parametro $shown
TRepFo003 1025 Parametro $shown" TRepFo003 TRepFo002
check "only TRepFo003" "$address" "TRepFo003 1025 Parametro $shown" TRepFo003
check "no target" "$address" ""
long=$(printf 'A%.0s' $(seq 256))
check "256 characters: lParam 0" "$long" "TRepFo002 1025 Parametro 0" TRepFo002
accented=$'04013-109\r\nLARGO SANTA CRUZ - LADO ÍMPAR\r\nVILA NOSSA SENHORA DA CONCEIÇÃO\r\nSÃO PAULO\r\nSP\r\n'
check "accented text" "$accented" \
  "TRepFo002 1025 Parametro 04013-109\r\nLARGO SANTA CRUZ - LADO ÍMPAR\r\nVILA NOSSA SENHORA DA CONCEIÇÃO\r\nSÃO PAULO\r\nSP\r\n" \
  TRepFo002
spaces=$' \r\n \r\n \r\n \r\n \r\n'
check "five single spaces" "$spaces" 'TRepFo003 1025 Parametro  \r\n \r\n \r\n \r\n \r\n' TRepFo003

echo "Wine hand-off test took $(( $(date +%s) - start )) s"
[ $failures -eq 0 ]

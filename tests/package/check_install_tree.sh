#!/usr/bin/env bash
# What `cmake --install` puts in place, checked by the tools that read it:
#   check_install_tree.sh BUILD-DIR
# The file list, the desktop entry (desktop-file-validate), the AppStream metadata (appstreamcli
# validate), the icons' sizes, and the manual pages (man, warnings shown).
set -uo pipefail

build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

cmake --install "$build" --prefix "$work/usr" >/dev/null || { echo "FAIL cmake --install"; exit 1; }
cd "$work/usr" || exit 1
id=org.ceptarncon.CepTarnCon
expected="bin/CepTarnBase
bin/CepTarnCon
bin/ceptarn-mkdb
share/applications/$id.desktop
share/applications/org.ceptarncon.CepTarnBase.desktop
share/doc/ceptarncon/changelog.gz
share/doc/ceptarncon/copyright"
for size in 128 16 24 256 32 48 64; do expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/$id.png"; done
expected+="
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/CepTarnBase.1.gz
share/man/man1/CepTarnCon.1.gz
share/man/man1/ceptarn-mkdb.1.gz
share/metainfo/$id.metainfo.xml"
actual=$(find . -type f | sed 's#^\./##' | LC_ALL=C sort)
expected=$(echo "$expected" | LC_ALL=C sort)
if [ "$actual" = "$expected" ]; then ok "the install tree: $(echo "$actual" | wc -l) files"
else fail "the install tree differs:"; diff <(echo "$expected") <(echo "$actual"); fi

for entry in $id org.ceptarncon.CepTarnBase; do
  if out=$(desktop-file-validate "share/applications/$entry.desktop" 2>&1) && [ -z "$out" ]; then
    ok "desktop-file-validate $entry: no remarks"
  else fail "desktop-file-validate $entry: $out"; fi
done
if out=$(appstreamcli validate --no-net --explain "share/metainfo/$id.metainfo.xml" 2>&1); then
  ok "appstreamcli validate: $(echo "$out" | tail -1)"
else fail "appstreamcli validate: $out"; fi
grep -q "^Exec=CepTarnCon$" "share/applications/$id.desktop" && [ -x bin/CepTarnCon ] ||
  fail "the desktop entry's Exec is not the installed program"
grep -q "^Exec=CepTarnBase$" share/applications/org.ceptarncon.CepTarnBase.desktop && [ -x bin/CepTarnBase ] &&
  grep -q "^Name=Address database$" share/applications/org.ceptarncon.CepTarnBase.desktop &&
  grep -q "^Name\[pt_BR\]=Base de CEPs$" share/applications/org.ceptarncon.CepTarnBase.desktop ||
  fail "the builder's desktop entry is not \"Address database\" / \"Base de CEPs\" running the installed CepTarnBase"

for size in 16 24 32 48 64 128 256; do
  info=$(file -b "share/icons/hicolor/${size}x${size}/apps/$id.png")
  [[ "$info" == "PNG image data, $size x $size,"* ]] || fail "icon ${size}x${size}: $info"
done
ok "icons: PNG at their sizes"

for page in ceptarn-mkdb CepTarnCon CepTarnBase; do
  warnings=$(MANWIDTH=80 man --warnings -l "share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  text=$(MANWIDTH=80 man -l "share/man/man1/$page.1.gz" 2>/dev/null | col -b)
  if [ -z "$warnings" ] && [[ "$text" == *NAME* ]] && [[ "$text" == *SYNOPSIS* ]]; then ok "man page $page"
  else fail "man page $page: $warnings"; fi
done
[ $failures -eq 0 ]

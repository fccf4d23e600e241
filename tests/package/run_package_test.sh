#!/usr/bin/env bash
# The Debian package installed as a user installs it, into a fresh Debian 12 root:
#   run_package_test.sh REPO
# Builds the package (scripts/package.sh), makes a minimal bookworm root with debootstrap from the
# machine's own mirror, installs the package there with apt-get (its dependencies come from the
# mirror), and in that root, under its own Xvfb: the installed program with no database (the
# start-up error, exit status 1), the installed ceptarn-mkdb making the demo database in the
# user's data folder, and the installed program showing its window on it, typed into with
# xdotool, closed with Esc (exit status 0).
# Needs root and the network; exits 77 (skipped) without them.
set -uo pipefail

repo=$(cd "$1" && pwd)
if [ "$(id -u)" -ne 0 ]; then echo "SKIPPED: making a Debian root needs root"; exit 77; fi
# The mirror is the machine's own setting: the first enabled "deb" source for bookworm in its apt
# configuration, one-line (sources.list, *.list) or deb822 (*.sources). Without one, skip.
apt_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -r "$f" ] || continue
    # deb [option=value ...] URI SUITE COMPONENT...
    awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                       if ($(i + 1) == "bookworm") { print $i; exit } }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    # One stanza a paragraph; a line that starts with a blank continues the field above it.
    awk 'BEGIN { RS = ""; FS = "\n" }
         { split("", field); key = ""
           for (n = 1; n <= NF; n++) {
             if ($n ~ /^#/) continue
             if ($n ~ /^[ \t]/) { if (key != "") field[key] = field[key] " " $n; continue }
             c = index($n, ":"); if (!c) continue
             key = tolower(substr($n, 1, c - 1)); field[key] = " " substr($n, c + 1) " "
           }
           if (field["enabled"] ~ /^[ \t]*no[ \t]*$/) next
           if (field["types"] !~ /[ \t]deb[ \t]/ || field["suites"] !~ /[ \t]bookworm[ \t]/) next
           split(field["uris"], uri, " "); if (uri[1] != "") { print uri[1]; exit } }' "$f"
  done
}
mirror=$(apt_mirror | head -1)
if [ -z "$mirror" ]; then
  echo "SKIPPED: no apt source for bookworm in /etc/apt/sources.list or /etc/apt/sources.list.d/ (the test takes its mirror from there)"
  exit 77
fi
case "$mirror" in
  https://*) port=443 ;;
  http://*) port=80 ;;
  *) echo "SKIPPED: the apt source $mirror is not an http or https mirror"; exit 77 ;;
esac
host=$(echo "$mirror" | sed 's#^[a-z]*://##; s#/.*##; s#^.*@##')
case "$host" in *:*) port=${host##*:}; host=${host%:*} ;; esac
if ! timeout 20 bash -c "exec 3<>/dev/tcp/$host/$port" 2>/dev/null; then
  echo "SKIPPED: the Debian mirror $mirror (from the apt configuration) cannot be reached"; exit 77
fi

work=$(mktemp -d /var/tmp/ceptarn-root.XXXXXX)
root=$work/root
mounted=()
mkdir -p "$work/probe"
if ! mount -t tmpfs none "$work/probe" 2>/dev/null; then
  rm -rf "$work"; echo "SKIPPED: this machine does not let the test mount /proc and /dev in a root"; exit 77
fi
umount "$work/probe"; rmdir "$work/probe"
cleanup() {
  [ -d "$root" ] && chroot "$root" sh -c 'kill $(cat /tmp/xvfb.pid 2>/dev/null) 2>/dev/null' 2>/dev/null
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null; done
  # Never into the machine's own /dev, /proc or /sys: only once nothing is mounted in the root,
  # and never across a file system's edge.
  if grep -q " $root/" /proc/mounts; then
    echo "left $work in place: something is still mounted in it"
  else
    rm -rf --one-file-system "$work"
  fi
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }
start=$(date +%s)

"$repo/scripts/package.sh" > "$work/package.log" 2>&1 || { cat "$work/package.log"; echo "FAIL the package build"; exit 1; }
deb=$(ls "$repo"/build-package/ceptarncon_*.deb)
echo "package built in $(( $(date +%s) - start )) s: $(basename "$deb") ($(du -h "$deb" | cut -f1))"

"$repo/scripts/install-deps.sh" fresh-root
t=$(date +%s)
timeout 900 debootstrap --variant=minbase bookworm "$root" "$mirror" > "$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; echo "FAIL debootstrap"; exit 1; }
echo "fresh Debian 12 root made in $(( $(date +%s) - t )) s"
cp /etc/apt/sources.list.d/debian.sources "$root/etc/apt/sources.list.d/" 2>/dev/null && rm -f "$root/etc/apt/sources.list"
sed -i 's/^Types: deb deb-src$/Types: deb/' "$root/etc/apt/sources.list.d/debian.sources" 2>/dev/null
for fs in proc sys dev; do mount --bind "/$fs" "$root/$fs" && mounted+=("$root/$fs"); done
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i HOME=/home/user PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

t=$(date +%s)
if in_root sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./tmp/$(basename "$deb") xvfb xauth xdotool" \
  > "$work/install.log" 2>&1; then
  ok "apt-get install ./$(basename "$deb") in the fresh root ($(( $(date +%s) - t )) s, with Xvfb and xdotool)"
else
  tail -20 "$work/install.log"; fail "apt-get install of the package"; exit 1
fi
in_root useradd -m -d /home/user user
# Qt's own words (a text box's context menu) in Portuguese come with the package, not by chance.
if dpkg-deb --field "$deb" Depends | grep -q 'qt6-translations-l10n' &&
  [ -f "$root/usr/share/qt6/translations/qtbase_pt_BR.qm" ]; then
  ok "the package depends on qt6-translations-l10n: Qt's Portuguese catalogue is installed"
else
  fail "Qt's Portuguese catalogue does not come with the package"
fi

# As the user, under an X server of the root's own.
cat > "$root/tmp/session.sh" <<'SESSION'
#!/bin/sh
# Runs in the fresh root as the user; prints ok/FAIL lines.
Xvfb :77 -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
echo $! > /tmp/xvfb.pid
export DISPLAY=:77 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=/tmp/runtime-user
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
sleep 2
. /tmp/xwindow.sh
CepTarnCon & pid=$!
if box=$(window "Application Error" 20); then
  xdotool key --window "$box" Escape; wait $pid; status=$?
  [ $status -eq 1 ] && echo "ok   no database yet: the \"Application Error\" box, exit status 1" \
    || echo "FAIL no database yet: exit status $status"
else
  echo "FAIL no database yet: no \"Application Error\" box"; kill $pid
fi
if ceptarn-mkdb --demo "$HOME/.local/share/CepTarnCon/CEPTARN.FDB" > /tmp/mkdb.txt 2>&1; then
  echo "ok   $(head -1 /tmp/mkdb.txt)"
else
  echo "FAIL ceptarn-mkdb --demo: $(cat /tmp/mkdb.txt)"
fi
CepTarnCon & pid=$!
if win=$(window "CONSULTA CEP" 20); then
  xdotool windowfocus --sync "$win" 2>/dev/null
  xdotool type --delay 50 SP; xdotool key Return; xdotool type --delay 50 01310
  sleep 2
  if kill -0 $pid 2>/dev/null; then echo "ok   the installed program's window on the demo database takes SP, Enter, 01310"
  else echo "FAIL the window ended while typing"; fi
  for k in Escape Escape Escape Escape; do xdotool key $k; sleep 0.3; done
  for i in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then echo "FAIL Esc did not close the window"; kill $pid; else
    wait $pid; status=$?; [ $status -eq 0 ] && echo "ok   Esc from the UF box closes it, exit status 0" \
      || echo "FAIL exit status $status"; fi
else
  echo "FAIL no window titled CONSULTA CEP"; kill $pid
fi
kill $(cat /tmp/xvfb.pid)
SESSION
cp "$repo/tests/support/xwindow.sh" "$root/tmp/"
chmod 755 "$root/tmp/session.sh" "$root/tmp/xwindow.sh"
t=$(date +%s)
out=$(timeout 300 chroot --userspec=user:user "$root" env -i HOME=/home/user PATH=/usr/bin:/bin LANG=C.UTF-8 /tmp/session.sh 2>&1)
echo "$out" | grep -E '^(ok|FAIL)'
failures=$((failures + $(echo "$out" | grep -c '^FAIL')))
echo "$out" | grep -q '^ok   the installed' || { echo "$out" | tail -20; failures=$((failures + 1)); }
echo "session in the root: $(( $(date +%s) - t )) s; whole test: $(( $(date +%s) - start )) s"
[ $failures -eq 0 ]

#!/usr/bin/env bash
# Builds the program, makes the demo address database if it is absent, and opens the window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
scripts/build.sh

bin=build/bin
db="$PWD/$bin/Dados/CEPTARN.FDB"
if [ ! -f "$db" ]; then
  "$bin/ceptarn-mkdb" --demo "$db"
fi
# The engine's settings beside the data, as an installation keeps them: SuperClassic lets several
# copies of the program open the database at once. The character-set module must be a real file.
data="$PWD/$bin/Dados"
if [ ! -f "$data/firebird.conf" ]; then
  printf 'ServerMode = SuperClassic\n' > "$data/firebird.conf"
  intl=$(ls -d /usr/lib/*/firebird/3.0/intl | head -1)
  mkdir -p "$data/intl"
  cp "$intl/libfbintl.so" "$intl/fbintl.conf" "$data/intl/"
fi
if [ ! -f "$bin/CepTarnCon.ini" ]; then
  cat > "$bin/CepTarnCon.ini" <<INI
[Database]
Database=$db
User_Name=SYSDBA
VendorLib=libfbclient.so.2
INI
fi
# The settings may come to hold a password: readable by their owner only.
chmod 600 "$bin/CepTarnCon.ini"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: the window opens on a virtual X server (xvfb-run) and is not visible. Ctrl+C ends it."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$bin/CepTarnCon"
fi
exec "$bin/CepTarnCon"

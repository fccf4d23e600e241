# A private Firebird server on 127.0.0.1 for the tests under Wine (sourced; bash).
#   fb_start DIR PASSWORD   starts it from DIR (its own firebird.conf, security database, lock
#                           folder) with SYSDBA's password PASSWORD; sets fb_port and fb_pid
#   fb_isql SQL...          runs isql-fb as SYSDBA with the statements on its input
#   fb_stop                 stops it (by its PID)
# Debian's server often ignores SIGTERM once it has served a connection: SIGKILL after 10 s (the
# data are throw-away).

fb_pid=""
fb_port=""
fb_password=""

fb_free_port() {
  local port
  for port in $(seq $((30100 + $$ % 500)) 30999); do
    ss -ltn "( sport = :$port )" 2>/dev/null | grep -q LISTEN || { echo "$port"; return 0; }
  done
  return 1
}

fb_start() {
  local dir=$1 root
  fb_password=$2
  root=$(dirname "$(find /usr/lib -path '*/firebird/3.0/plugins' -type d 2>/dev/null | head -1)")
  [ -d "$root/plugins" ] || { echo "no Firebird 3 engine under /usr/lib"; return 1; }
  fb_port=$(fb_free_port) || { echo "no free port"; return 1; }
  mkdir -p "$dir/lock" "$dir/tmp"
  ln -sfn "$root/plugins" "$dir/plugins"
  # The character-set module as a real file: the engine refuses it through a link.
  cp -rL "$root/intl" "$dir/intl"
  ln -sfn "$root/firebird.msg" "$dir/firebird.msg"
  cp /etc/firebird/3.0/plugins.conf "$dir/plugins.conf"
  sed -e 's/^\(RemoteBindAddress\s*=.*\)/#\1/' /etc/firebird/3.0/firebird.conf > "$dir/firebird.conf"
  cat >> "$dir/firebird.conf" <<EOF
RemoteServicePort = $fb_port
RemoteBindAddress = 127.0.0.1
RemoteAuxPort = 0
IpcName = FIREBIRD_CEPTARN_$fb_port
SecurityDatabase = $dir/security3.fdb
DatabaseAccess = Full
EOF
  # The password as an SQL string: quotes doubled.
  local sql_password=${fb_password//\'/\'\'}
  FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock FIREBIRD_TMP=$dir/tmp isql-fb -q -user SYSDBA > "$dir/security.log" 2>&1 <<EOF
create database '$dir/security3.fdb';
create user SYSDBA password '$sql_password' using plugin Srp;
commit;
EOF
  if grep -q 'Statement failed' "$dir/security.log"; then cat "$dir/security.log"; return 1; fi
  FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock FIREBIRD_TMP=$dir/tmp /usr/sbin/firebird > "$dir/server.log" 2>&1 < /dev/null &
  fb_pid=$!
  # Ready when it answers a login (for a file that is not there: the answer is that error).
  local _ answer
  for _ in $(seq 100); do
    answer=$(echo 'quit;' | fb_isql "127.0.0.1/$fb_port:$dir/none.fdb" 2>&1)
    if [[ "$answer" != *"network request"* ]] && [[ "$answer" != *"connection refused"* ]]; then
      return 0
    fi
    sleep 0.2
  done
  echo "the Firebird server did not start:"; cat "$dir/server.log"
  return 1
}

fb_isql() {
  ISC_USER=SYSDBA ISC_PASSWORD=$fb_password timeout 120 isql-fb -q -ch UTF8 "$@"
}

fb_stop() {
  [ -n "$fb_pid" ] || return 0
  kill -CONT "$fb_pid" 2>/dev/null
  kill "$fb_pid" 2>/dev/null
  local _
  for _ in $(seq 50); do kill -0 "$fb_pid" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$fb_pid" 2>/dev/null && kill -9 "$fb_pid"
  wait "$fb_pid" 2>/dev/null
  fb_pid=""
}

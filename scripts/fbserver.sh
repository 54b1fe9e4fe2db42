#!/usr/bin/env bash
# A private Firebird server for the tests, on 127.0.0.1 only, never a system service.
#   scripts/fbserver.sh start DIR   starts it; writes DIR/env (the VIREO_TEST_SERVER* variables)
#   scripts/fbserver.sh stop DIR    stops it
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?directory}
fbhome=/usr/lib/x86_64-linux-gnu/firebird/3.0
[ -d "$fbhome" ] || fbhome=$(dirname "$(find /usr/lib -name firebird.msg -path '*firebird*' | head -n 1)")

stop_server() {
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid")
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/pid"
  fi
}

case "$cmd" in
stop) stop_server; exit 0 ;;
start) ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

stop_server
rm -rf "$dir"
mkdir -p "$dir/root" "$dir/data" "$dir/lock"
dir=$(cd "$dir" && pwd)
root=$dir/root

port=
for p in $(seq 30500 30699); do
  if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null; then port=$p; break; fi
done
[ -n "$port" ] || { echo "no free port for the test server" >&2; exit 1; }

secret() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16; }
admin_pw=$(secret)
app_pw=$(secret)

# The server reads its configuration, messages and character sets from FIREBIRD; the
# character-set library must be a real copy there, a symlink is not enough.
cp "$fbhome/firebird.msg" "$fbhome/plugins.conf" "$root/"
cp -r "$fbhome/intl" "$root/intl"
ln -s "$fbhome/plugins" "$root/plugins"
cat > "$root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
AuthServer = Srp
UserManager = Srp
ServerMode = Super
CONF

export FIREBIRD=$root FIREBIRD_LOCK=$dir/lock
echo "CREATE DATABASE '$root/security3.fdb';" | isql-fb -q -user SYSDBA >/dev/null
isql-fb -q -user SYSDBA -i /usr/share/firebird/3.0/security.sql "$root/security3.fdb" >/dev/null
isql-fb -q -user SYSDBA "$root/security3.fdb" >/dev/null <<SQL
CREATE USER SYSDBA PASSWORD '$admin_pw';
CREATE USER VIREO PASSWORD '$app_pw';
COMMIT;
SQL

setsid /usr/sbin/firebird </dev/null >"$dir/server.log" 2>&1 &
echo $! > "$dir/pid"
for _ in $(seq 1 100); do
  if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then break; fi
  sleep 0.1
done
(exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null || { echo "the test server did not start:" >&2; cat "$dir/server.log" >&2; exit 1; }

umask 077
cat > "$dir/env" <<ENV
export VIREO_TEST_SERVER=127.0.0.1/$port
export VIREO_TEST_SERVER_DIR=$dir/data
export VIREO_TEST_SERVER_USER=SYSDBA
export VIREO_TEST_SERVER_PASSWORD=$admin_pw
export VIREO_TEST_SERVER_APP_USER=VIREO
export VIREO_TEST_SERVER_APP_PASSWORD=$app_pw
ENV
echo "Firebird test server on 127.0.0.1/$port"

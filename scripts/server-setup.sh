#!/usr/bin/env bash
# Sets up the register on a Firebird 3 server for several workstations. Run as root on the
# server machine (Debian 12); running it again changes only what is not right yet.
#
#   echo 'SERVER-ADMIN-PASSWORD' | scripts/server-setup.sh [options]
#
# Standard input: line 1 the server administrator's (SYSDBA) password; line 2, optional, the
# password of the program's account VIREO (APP_PASSWORD; generated when not given, and kept
# for the next run in the settings file below).
#
#   --endereco ADDR       address the server listens on (default 0.0.0.0: every interface)
#   --porta N             its port (default 3050)
#   --host NOME           the server's name as the workstations reach it (default: hostname)
#   --banco ARQUIVO       the register's file name in the data folder (default Vireo.fdb)
#   --admin LOGIN         the program's administrator created with a new register (ADMIN)
#   --cli PROGRAMA        vireo-cli (default: build/bin/vireo-cli of this tree, else PATH)
#   --copia-diaria DIR    installs the nightly copy into DIR (systemd service and timer)
#   --copias N            how many nightly copies are kept (default 14)
#   --prefixo DIR         a private server in DIR instead of the system service (tests):
#                         configuration in DIR/root, data in DIR/data, started by this script
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

address=0.0.0.0
port=3050
host=$(hostname)
dbname=Vireo.fdb
admin_login=ADMIN
cli=
backup_dir=
keep=14
prefix=

while [ $# -gt 0 ]; do
  case "$1" in
  --endereco) address=${2:?}; shift 2 ;;
  --porta) port=${2:?}; shift 2 ;;
  --host) host=${2:?}; shift 2 ;;
  --banco) dbname=${2:?}; shift 2 ;;
  --admin) admin_login=${2:?}; shift 2 ;;
  --cli) cli=${2:?}; shift 2 ;;
  --copia-diaria) backup_dir=${2:?}; shift 2 ;;
  --copias) keep=${2:?}; shift 2 ;;
  --prefixo) prefix=${2:?}; shift 2 ;;
  -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "Opção desconhecida: $1" >&2; exit 2 ;;
  esac
done
case "$port" in '' | *[!0-9]*) echo "Porta inválida: $port" >&2; exit 2 ;; esac
case "$keep" in '' | *[!0-9]* | 0) echo "Número de cópias inválido: $keep" >&2; exit 2 ;; esac
case "$dbname" in '' | */* | *:*) echo "Nome de banco inválido: $dbname" >&2; exit 2 ;; esac

IFS= read -r admin_pw || true
IFS= read -r app_pw || true
[ -n "$admin_pw" ] || { echo "Informe a senha do administrador do servidor na primeira linha da entrada padrão." >&2; exit 2; }

if [ -z "$cli" ]; then
  if [ -x "$here/build/bin/vireo-cli" ]; then cli=$here/build/bin/vireo-cli; else cli=$(command -v vireo-cli || true); fi
fi
[ -n "$cli" ] && [ -x "$cli" ] || { echo "vireo-cli não encontrado (use --cli)." >&2; exit 2; }
cli=$(realpath "$cli")

changed=0
say() { echo "$*"; }
change() { changed=1; echo "$*"; }

fbhome=/usr/lib/x86_64-linux-gnu/firebird/3.0
if [ -n "$prefix" ]; then
  mkdir -p "$prefix"
  prefix=$(cd "$prefix" && pwd)
  root=$prefix/root
  datadir=$prefix/data
  conf=$root/firebird.conf
  security=$root/security3.fdb
  settings=$prefix/Vireo.INI
  service_user=$(id -un)
else
  [ "$(id -u)" = 0 ] || { echo "Execute como root." >&2; exit 1; }
  if [ ! -x /usr/sbin/firebird ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y firebird3.0-server >/dev/null
    change "Servidor Firebird 3 instalado."
  fi
  root=/etc/firebird/3.0
  datadir=/var/lib/firebird/3.0/data
  conf=$root/firebird.conf
  security=/var/lib/firebird/3.0/system/security3.fdb
  settings=/etc/vireo/Vireo.INI
  service_user=firebird
fi
[ -d "$fbhome" ] || fbhome=$(dirname "$(find /usr/lib -name firebird.msg -path '*firebird*' | head -n 1)")

# ---- the private server's folder (the system service has its own)
if [ -n "$prefix" ] && [ ! -f "$root/firebird.msg" ]; then
  mkdir -p "$root" "$datadir" "$prefix/lock"
  cp "$fbhome/firebird.msg" "$fbhome/plugins.conf" "$root/"
  cp -r "$fbhome/intl" "$root/intl"  # a real copy: the server does not follow a symlink here
  ln -s "$fbhome/plugins" "$root/plugins"
  : >"$conf"
  change "Pasta do servidor criada em $prefix."
fi

# ---- secure configuration: SRP only, wire encryption required, the address and port given
conf_changed=0
set_conf() {
  local key=$1 value=$2
  if grep -Eq "^[[:space:]]*$key[[:space:]]*=[[:space:]]*$value[[:space:]]*$" "$conf" &&
     [ "$(grep -Ec "^[[:space:]]*$key[[:space:]]*=" "$conf")" = 1 ]; then
    return
  fi
  sed -i -E "/^[[:space:]]*$key[[:space:]]*=/d" "$conf"
  echo "$key = $value" >>"$conf"
  conf_changed=1
  change "firebird.conf: $key = $value"
}
set_conf AuthServer 'Srp256, Srp'
set_conf AuthClient 'Srp256, Srp'
set_conf UserManager Srp
set_conf WireCrypt Required
set_conf RemoteBindAddress "$address"
set_conf RemoteServicePort "$port"
if [ -n "$prefix" ]; then
  set_conf SecurityDatabase "$security"
  set_conf ServerMode Super
fi

export FIREBIRD=$root
[ -z "$prefix" ] || export FIREBIRD_LOCK=$prefix/lock
sql_quote() { printf "'%s'" "${1//\'/\'\'}"; }

server_running() {
  if [ -n "$prefix" ]; then
    [ -f "$prefix/pid" ] && kill -0 "$(cat "$prefix/pid")" 2>/dev/null
  else
    systemctl is-active --quiet firebird3.0
  fi
}
stop_server() {
  if [ -n "$prefix" ]; then
    if server_running; then
      local pid; pid=$(cat "$prefix/pid")
      kill -TERM "$pid"
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$prefix/pid"
  else
    systemctl stop firebird3.0
  fi
}
start_server() {
  if [ -n "$prefix" ]; then
    setsid /usr/sbin/firebird </dev/null >>"$prefix/server.log" 2>&1 &
    echo $! >"$prefix/pid"
  else
    systemctl enable --now firebird3.0 >/dev/null 2>&1
  fi
  for _ in $(seq 1 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return; fi
    sleep 0.1
  done
  echo "O servidor não respondeu na porta $port." >&2
  exit 1
}

# ---- the server's administrator: the security database is written with the server stopped
local_address=127.0.0.1/$port
security_sql() { isql-fb -q -user SYSDBA "$security" >/dev/null; }
if [ ! -f "$security" ]; then
  stop_server
  echo "CREATE DATABASE '$security';" | isql-fb -q -user SYSDBA >/dev/null
  isql-fb -q -user SYSDBA -i /usr/share/firebird/3.0/security.sql "$security" >/dev/null
  printf 'CREATE USER SYSDBA PASSWORD %s USING PLUGIN Srp;\nCOMMIT;\n' "$(sql_quote "$admin_pw")" | security_sql
  change "Base de segurança do servidor criada, com a senha do administrador."
  conf_changed=1
fi
if [ "$conf_changed" = 1 ] || ! server_running; then
  stop_server
  start_server
  say "Servidor (re)iniciado em $address, porta $port."
fi

# The register, for the connection checks below.
mkdir -p "$datadir"
dbpath=$datadir/$dbname
remote=$local_address:$dbpath
admin_accepted() {
  # The password goes through a pipe, never the command line.
  echo 'SELECT 1 FROM RDB$DATABASE;' |
    isql-fb -q -user SYSDBA -fetch_password <(printf '%s' "$admin_pw") "$local_address:$security" >/dev/null 2>&1
}
if ! admin_accepted; then
  stop_server
  printf 'CREATE OR ALTER USER SYSDBA PASSWORD %s USING PLUGIN Srp;\nCOMMIT;\n' "$(sql_quote "$admin_pw")" | security_sql
  start_server
  change "Senha do administrador do servidor (SYSDBA) definida."
  admin_accepted || { echo "O servidor não aceita a senha do administrador." >&2; exit 1; }
fi

# ---- the installation's settings: APP_PASSWORD given, kept from the last run, or generated
umask 077
mkdir -p "$(dirname "$settings")"
ini_get() { [ -f "$settings" ] && sed -n -E "s/^$1=(.*)$/\1/p" "$settings" | head -n 1 || true; }
if [ -z "$app_pw" ]; then app_pw=$(ini_get APP_PASSWORD); fi
if [ -z "$app_pw" ]; then app_pw=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20); fi
new_settings=$(cat <<INI
[SERVER]
PATH=$host/$port:$dbpath
[DATABASE]
APP_PASSWORD=$app_pw
ADMIN_USER=SYSDBA
ADMIN_PASSWORD=$admin_pw
INI
)
if [ ! -f "$settings" ] || [ "$(cat "$settings")" != "$new_settings" ]; then
  printf '%s\n' "$new_settings" >"$settings"
  change "Configuração da instalação gravada em $settings (só o root a lê)."
fi
chmod 600 "$settings"

# ---- the register: created with its reference data and one administrator, or taken
if [ -f "$dbpath" ]; then
  version=$(printf '%s\n' "$admin_pw" | "$cli" versao-banco "$remote" --usuario SYSDBA --senha-stdin)
  say "Banco existente $dbpath (versão $version) mantido."
else
  printf '%s\n' "$admin_pw" | "$cli" criar-banco "$remote" --usuario SYSDBA --senha-stdin --admin "$admin_login"
  change "Banco do registro criado em $dbpath."
fi
if [ "$(stat -c '%U %a' "$dbpath")" != "$service_user 600" ]; then
  chown "$service_user" "$dbpath"
  chmod 600 "$dbpath"
  change "$dbpath: só o usuário $service_user do servidor o lê."
fi

# ---- the program's account and its rights (the same code the program runs)
account=$(printf '%s\n%s\n' "$admin_pw" "$app_pw" |
  "$cli" conta-aplicacao "$remote" --usuario SYSDBA --senha-stdin --senha-aplicacao-stdin)
echo "$account"
case "$account" in *"nada foi alterado"*) ;; *) changed=1 ;; esac

# ---- the nightly copy
if [ -n "$backup_dir" ]; then
  mkdir -p "$backup_dir"
  chmod 700 "$backup_dir"
  unit_dir=${VIREO_SYSTEMD_DIR:-/etc/systemd/system}
  [ -n "$prefix" ] && unit_dir=${VIREO_SYSTEMD_DIR:-$prefix/systemd}
  mkdir -p "$unit_dir"
  install -m 755 "$here/scripts/copia-diaria.sh" "$(dirname "$settings")/copia-diaria.sh" 2>/dev/null ||
    cp "$here/scripts/copia-diaria.sh" "$(dirname "$settings")/copia-diaria.sh"
  service=$(cat <<UNIT
[Unit]
Description=Cópia diária do banco do Vireo
After=firebird3.0.service

[Service]
Type=oneshot
ExecStart=$(dirname "$settings")/copia-diaria.sh $cli $settings $remote $backup_dir $keep
UNIT
)
  timer=$(cat <<UNIT
[Unit]
Description=Cópia diária do banco do Vireo

[Timer]
OnCalendar=*-*-* 02:30:00
Persistent=true

[Install]
WantedBy=timers.target
UNIT
)
  units_changed=0
  if [ "$(cat "$unit_dir/vireo-copia.service" 2>/dev/null)" != "$service" ]; then
    printf '%s\n' "$service" >"$unit_dir/vireo-copia.service"; units_changed=1
  fi
  if [ "$(cat "$unit_dir/vireo-copia.timer" 2>/dev/null)" != "$timer" ]; then
    printf '%s\n' "$timer" >"$unit_dir/vireo-copia.timer"; units_changed=1
  fi
  chmod 644 "$unit_dir/vireo-copia.service" "$unit_dir/vireo-copia.timer"
  if [ "$units_changed" = 1 ]; then
    change "Cópia diária instalada: $unit_dir/vireo-copia.timer, às 02:30, em $backup_dir (guarda $keep)."
    if [ -z "$prefix" ]; then systemctl daemon-reload && systemctl enable --now vireo-copia.timer >/dev/null 2>&1; fi
  fi
fi

# ---- what each workstation needs
cat <<TXT

Configuração das estações (Vireo.INI de cada uma):
[SERVER]
PATH=$host/$port:$dbpath
[DATABASE]
APP_PASSWORD=$app_pw

Libere no firewall do servidor a porta TCP $port para as estações.
TXT
if [ "$changed" = 0 ]; then
  echo "O servidor já estava configurado; nada foi alterado."
fi

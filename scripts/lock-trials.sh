#!/usr/bin/env bash
# Kill trials of the embedded engine's lock directory, run by hand. While another program
# keeps a database open in the same lock directory (as a second VireoPref would), vireo-cli
# is killed with SIGKILL at a random moment of criar-banco, criar-banco --exemplo and
# exportar, N times each. After every kill the directory is checked for a file whose mutex
# the killed run left held, and a new program must open a database within 5 s (else the
# engine is jammed). The trials use an explicit FIREBIRD_LOCK, which the program never
# replaces, so they count the engine's own jams; a jam is then cleared by ending the holder.
# A last step jams the user's default directory on purpose and shows the next start
# replacing it.
# Usage: scripts/lock-trials.sh [N (50)] [build-dir (build)]
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-50}
build=$(realpath -m "${2:-"$here/build"}")
cli=$build/bin/vireo-cli
probe=$build/tests/lock_probe
[ -x "$cli" ] && [ -x "$probe" ] || { echo "no $cli or $probe: build first (with the tests)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vireo-lock-XXXXXX")
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
echo segredo1 >"$work/senha"
export FIREBIRD_LOCK=$work/lock
mkdir -p "$FIREBIRD_LOCK"

make_db() { "$cli" criar-banco "$1" --admin ADM --senha-admin-stdin "${@:2}" <"$work/senha" >/dev/null 2>&1 ||
  { echo "criar-banco $1 failed" >&2; exit 1; }; }
make_db "$work/hold.idb"
make_db "$work/probe.idb"
make_db "$work/ex.idb" --exemplo 20000

# The other program: holds hold.idb open until its input ends.
start_holder() {
  rm -f "$work/holder.in"; mkfifo "$work/holder.in"
  "$probe" segurar "$work/hold.idb" <"$work/holder.in" >"$work/holder.out" 2>&1 &
  holder=$!
  exec 4>"$work/holder.in"
  for _ in $(seq 600); do grep -q pronto "$work/holder.out" 2>/dev/null && return; sleep 0.1; done
  echo "the holder did not start" >&2; exit 1
}
stop_holder() {
  exec 4>&-
  for _ in $(seq 50); do kill -0 "$holder" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$holder" 2>/dev/null; wait "$holder" 2>/dev/null
  holder=
}

now_ms() { date +%s%3N; }
timed() {
  local t0; t0=$(now_ms)
  "$@" <"$work/senha" >/dev/null 2>&1 || { echo "reference run failed: $*" >&2; exit 1; }
  echo $(( $(now_ms) - t0 ))
}

month=$(date -d '-6 months' +%m) year=$(date -d '-6 months' +%Y)
total_kills=0 total_jams=0
trial() { # label, command...
  local label=$1; shift
  local ms; ms=$(timed "$@")
  rm -f "$work"/t.idb "$work"/.t.idb.* "$work"/out/* 2>/dev/null
  local kills=0 jams=0 stuck=0
  for i in $(seq "$n"); do
    rm -f "$work"/t.idb "$work"/.t.idb.* "$work"/out/* 2>/dev/null
    "$@" <"$work/senha" >/dev/null 2>&1 &
    local pid=$! delay=$(( RANDOM * ms * 12 / 10 / 32767 ))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 "$pid" 2>/dev/null
    { wait "$pid"; } 2>/dev/null
    [ $? -eq 137 ] || continue
    kills=$((kills + 1))
    local found; found=$("$probe" travas "$FIREBIRD_LOCK") || { stuck=$((stuck + 1)); }
    if ! timeout -s KILL 60 "$probe" abrir "$work/probe.idb" 5 >"$work/probe.out" 2>&1; then
      jams=$((jams + 1))
      echo "  jam after $label kill $i ($delay ms): $(tr '\n' ' ' <<<"$found")"
      stop_holder; start_holder
    fi
  done
  printf '%-26s %3d kills, %d jams, %d with a stuck file (%d ms a run)\n' "$label" "$kills" "$jams" "$stuck" "$ms"
  total_kills=$((total_kills + kills)) total_jams=$((total_jams + jams))
}

start_holder
mkdir -p "$work/out"
trial "criar-banco" "$cli" criar-banco "$work/t.idb" --admin ADM --senha-admin-stdin
trial "criar-banco --exemplo 5000" "$cli" criar-banco "$work/t.idb" --admin ADM --senha-admin-stdin --exemplo 5000
trial "exportar" "$cli" exportar "$work/ex.idb" --mes "$month" --ano "$year" --diretorio "$work/out"
stop_holder
echo "all: $total_kills kills, $total_jams jams"

# The default directory: a holder, a run that dies holding the trace file's mutex, then a
# new start must move the directory aside and work.
unset FIREBIRD_LOCK
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR"
start_holder
lock=$XDG_RUNTIME_DIR/vireo-firebird-$(id -u)
{ "$probe" prender "$lock/fb12_trace" >/dev/null 2>&1; } 2>/dev/null
"$probe" travas "$lock" | sed 's/^/  /'
t0=$(now_ms)
if timeout -s KILL 60 "$probe" abrir "$work/probe.idb" 20 >"$work/probe.out" 2>&1; then
  echo "default directory jammed on purpose: the next start opened a database in $(( $(now_ms) - t0 )) ms;" \
    "moved aside: $(cd "$XDG_RUNTIME_DIR" && ls -d vireo-firebird-*.preso-* 2>/dev/null | tr '\n' ' ')"
else
  echo "FAIL: the next start did not recover: $(cat "$work/probe.out")"
  exit 1
fi
stop_holder

#!/usr/bin/env bash
# Kill trials, run by hand: criar-banco, exportar, arquivo empacotar (one volume and several)
# and arquivo restaurar are each killed with SIGKILL at a random moment N times. After every
# kill nothing half-written may sit under a final name, and the next run must succeed.
# Each trial gets its own embedded-engine lock directory: a killed engine can leave the
# shared lock tables jammed.
# Usage: scripts/crash-trials.sh [N (20)] [build-dir (build)]
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-20}
build=$(realpath -m "${2:-"$here/build"}")
cli=$build/bin/vireo-cli
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vireo-crash-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo segredo1 >"$work/senha"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
new_lock() { FIREBIRD_LOCK=$(mktemp -d "$work/lock-XXXXXX"); export FIREBIRD_LOCK; }
now_ms() { date +%s%3N; }

# Runs the command with its input from $input, killed after a random delay up to $1 ms.
# Sets killed=1 when the kill ended it, 0 when it finished first.
input=/dev/null
run_killed() {
  local limit=$1; shift
  "$@" <"$input" >/dev/null 2>&1 &
  local pid=$! delay=$(( RANDOM * limit / 32767 ))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -9 "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
  [ $? -eq 137 ] && killed=1 || killed=0
}

# Measures one run that is not killed; prints its milliseconds.
timed() {
  local t0; t0=$(now_ms)
  "$@" <"$input" >/dev/null 2>&1 || { echo "reference run failed: $*" >&2; exit 1; }
  echo $(( $(now_ms) - t0 ))
}

count() { find "$@" 2>/dev/null | wc -l; }

report() { # name trials killed extra
  printf '%-28s %3d trials, %3d killed mid-run, %s\n' "$1" "$2" "$3" "$4"
}

# A complete export file: every line CR LF, of its type's length, the header first and the
# closing line last with the number of lines.
export_complete() {
  python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
if not data.endswith(b'\r\n'):
    sys.exit(1)
lines = data[:-2].split(b'\r\n')
lengths = {b'1'[0]: 372, b'2'[0]: 789, b'3'[0]: 33, b'4'[0]: 7}
if any(not l or lengths.get(l[0]) != len(l) for l in lines):
    sys.exit(1)
if lines[0][:1] != b'1' or lines[-1][:1] != b'4' or int(lines[-1][1:]) != len(lines):
    sys.exit(1)
EOF
}

# ---------------------------------------------------------------- criar-banco
input=$work/senha
mkdir -p "$work/cb"
new_lock
ms=$(timed "$cli" criar-banco "$work/cb/ref.idb" --admin ADM --senha-admin-stdin)
version=$("$cli" versao-banco "$work/cb/ref.idb" | tr -dc '0-9')
kills=0 complete=0 absent=0
for i in $(seq "$n"); do
  new_lock
  db=$work/cb/t$i.idb
  run_killed $(( ms * 12 / 10 )) "$cli" criar-banco "$db" --admin ADM --senha-admin-stdin
  kills=$((kills + killed))
  if [ -e "$db" ]; then
    # Under its name only when complete: its version item and its administrator.
    if [ "$("$cli" versao-banco "$db" 2>/dev/null | tr -dc '0-9')" != "$version" ] ||
       ! "$cli" info-banco "$db" 2>/dev/null | grep -Eq 'USUARIOS +[1-9]'; then
      fail "criar-banco trial $i left an incomplete database under its name"
    fi
    complete=$((complete + 1))
  else
    absent=$((absent + 1))
    "$cli" criar-banco "$db" --admin ADM --senha-admin-stdin <"$input" >/dev/null 2>&1 ||
      fail "criar-banco after trial $i failed"
  fi
done
left=$(count "$work/cb" -name '.*criando*')
report "criar-banco" "$n" "$kills" \
  "$complete complete, $absent absent and made by the next run; $left temporaries left over ($ms ms a run)"

# ---------------------------------------------------------------- exportar
input=/dev/null
new_lock
"$cli" criar-banco "$work/ex.idb" --admin ADM --senha-admin-stdin --exemplo 20000 <"$work/senha" >/dev/null 2>&1 ||
  { echo "sample database failed" >&2; exit 1; }
month=$(date -d '-6 months' +%m) year=$(date -d '-6 months' +%Y)
mkdir -p "$work/ex/ref"
ms=$(timed "$cli" exportar "$work/ex.idb" --mes "$month" --ano "$year" --diretorio "$work/ex/ref")
kills=0 files=0
for i in $(seq "$n"); do
  new_lock
  dir=$work/ex/t$i
  mkdir -p "$dir"
  run_killed $(( ms * 12 / 10 )) "$cli" exportar "$work/ex.idb" --mes "$month" --ano "$year" --diretorio "$dir"
  kills=$((kills + killed))
  for f in "$dir"/*; do
    [ -e "$f" ] || continue
    files=$((files + 1))
    export_complete "$f" || fail "exportar trial $i left an incomplete file under its name: $(basename "$f")"
  done
  out=$("$cli" exportar "$work/ex.idb" --mes "$month" --ano "$year" --diretorio "$dir" 2>/dev/null) ||
    fail "exportar after trial $i failed"
  [ -n "$out" ] && export_complete "$out" || fail "exportar after trial $i wrote no complete file"
done
left=$(count "$work/ex" -name '.vireo-exportacao-*')
report "exportar" "$n" "$kills" "$files files under a final name after the trials, all complete; $left temporaries left ($ms ms a run)"

# ---------------------------------------------------------------- arquivo empacotar
# Sources A (older, larger) and B (newer): a set of B packed over a set of A of the same name.
mkdir -p "$work/a" "$work/b"
for f in 1 2 3 4; do head -c 3000000 /dev/urandom >"$work/a/dados$f.bin"; done
printf 'antigo\r\n' >"$work/a/leia.txt"
for f in 1 2 3; do head -c 3000000 /dev/urandom >"$work/b/dados$f.bin"; done
printf 'novo\r\n' >"$work/b/leia.txt"

# Restores a set into a fresh directory and compares it with a source; 0 same, 1 differs,
# 2 refused by the restore.
restores_as() {
  local out; out=$(mktemp -d "$work/r-XXXXXX")
  "$cli" arquivo restaurar "$1" "$out" >/dev/null 2>&1 || { rm -rf "$out"; return 2; }
  diff -rq "$2" "$out" >/dev/null; local same=$?
  rm -rf "$out"
  return $((same == 0 ? 0 : 1))
}

pack_trials() { # label, extra options...
  local label=$1; shift
  local dir=$work/pk-$label old=$work/pk-$label-old
  mkdir -p "$dir" "$old"
  "$cli" arquivo empacotar "$old/set.bks" "$work/a/*" "$@" >/dev/null 2>&1 || { echo "pack of A failed" >&2; exit 1; }
  local ms; ms=$(timed "$cli" arquivo empacotar "$work/pk-$label-ref.bks" "$work/b/*" "$@")
  local kills=0 kept=0 new=0 refused=0
  for i in $(seq "$n"); do
    find "$dir" -maxdepth 1 -name 'set.*' -delete
    cp "$old"/set.* "$dir"/
    run_killed $(( ms * 12 / 10 )) "$cli" arquivo empacotar "$dir/set.bks" "$work/b/*" "$@"
    kills=$((kills + killed))
    if diff -rq -x '*.vireo-tmp-*' "$old" "$dir" >/dev/null; then
      kept=$((kept + 1))
    else
      restores_as "$dir/set.bks" "$work/b"
      case $? in
        0) if [ "$(count "$dir" -name 'set.*' ! -name '*.vireo-tmp-*')" -ne "$(count "$work" -maxdepth 1 -name "pk-$label-ref.*")" ]; then
             fail "empacotar $label trial $i: the new set has volumes of the older one beside it"
           fi
           new=$((new + 1)) ;;
        2) refused=$((refused + 1)) ;; # a set mixed by a kill during the final renames
        *) fail "empacotar $label trial $i: the set under its name restores as neither copy" ;;
      esac
    fi
    "$cli" arquivo empacotar "$dir/set.bks" "$work/b/*" "$@" >/dev/null 2>&1 || fail "empacotar $label after trial $i failed"
    restores_as "$dir/set.bks" "$work/b" || fail "empacotar $label after trial $i: the set does not restore as B"
  done
  local left; left=$(count "$dir" -name '*.vireo-tmp-*')
  report "arquivo empacotar ($label)" "$n" "$kills" \
    "$kept older set kept whole, $new new set complete, $refused mixed and refused by the restore; $left temporaries left ($ms ms a run)"
}
pack_trials um-volume
pack_trials volumes --volume 2000000

# ---------------------------------------------------------------- arquivo restaurar
"$cli" arquivo empacotar "$work/b.bks" "$work/b/*" >/dev/null 2>&1 || { echo "pack of B failed" >&2; exit 1; }
mkdir -p "$work/rs-ref"
ms=$(timed "$cli" arquivo restaurar "$work/b.bks" "$work/rs-ref")
kills=0 leftovers=0
for i in $(seq "$n"); do
  dir=$work/rs
  rm -rf "$dir"; mkdir -p "$dir"; cp "$work/a"/* "$dir"/
  run_killed $(( ms * 12 / 10 )) "$cli" arquivo restaurar "$work/b.bks" "$dir"
  kills=$((kills + killed))
  for f in "$dir"/*; do
    case $f in *.vireo-tmp-*) leftovers=$((leftovers + 1)); continue ;; esac
    name=$(basename "$f")
    if ! cmp -s "$f" "$work/a/$name" && ! cmp -s "$f" "$work/b/$name"; then
      fail "restaurar trial $i: $name is neither the old file nor the restored one"
    fi
  done
  "$cli" arquivo restaurar "$work/b.bks" "$dir" >/dev/null 2>&1 || fail "restaurar after trial $i failed"
  for name in $(ls "$work/b"); do cmp -s "$dir/$name" "$work/b/$name" || fail "restaurar after trial $i: $name differs"; done
  [ "$(count "$dir" -name '*.vireo-tmp-*')" -eq 0 ] || fail "restaurar after trial $i left temporaries"
done
report "arquivo restaurar" "$n" "$kills" "$leftovers temporaries found after the kills, none after the next run ($ms ms a run)"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "no failure"

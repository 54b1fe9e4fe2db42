#!/usr/bin/env bash
# The nightly copy of the register (run by vireo-copia.service): a dated .bks in DIR, the
# last N kept. Its lines go to the journal; a failure fails the unit (systemctl --failed).
#   copia-diaria.sh VIREO-CLI SETTINGS BANCO DIR N
set -euo pipefail
cli=$1 settings=$2 db=$3 dir=$4 keep=$5
stamp=$(date +%Y%m%d-%H%M%S)
file=$dir/Vireo-$stamp.bks
n=1
while [ -e "$file" ]; do file=$dir/Vireo-$stamp-$n.bks; n=$((n + 1)); done
if ! out=$("$cli" copiar-banco "$db" "$file" --configuracao "$settings" 2>&1); then
  rm -f "$file"
  echo "vireo-copia: FALHOU a cópia de $db: $out" >&2
  exit 1
fi
find "$dir" -maxdepth 1 -name 'Vireo-*.bks' -printf '%f\n' | sort -r | tail -n +$((keep + 1)) |
  while IFS= read -r old; do rm -f -- "$dir/$old"; done
echo "vireo-copia: cópia $file gravada ($(stat -c %s "$file") bytes); guardadas as últimas $keep."

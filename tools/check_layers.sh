#!/usr/bin/env bash
# Checks that the folders of src/ depend one way only. The order of the layers is written once,
# in ARCHITECTURE.md, on the line that starts with "Layers, bottom first:"; a comma joins folders
# of one layer, "<" separates a layer from the one above it. A file may include its own folder's
# headers and those of every lower layer, never a header of its own layer's other folders or of
# a layer above. The programs' main files, in src/ itself, stand above every layer.
# Usage: bash tools/check_layers.sh [root, default the repository]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
order=$(grep -m1 '^ *Layers, bottom first:' "$root/ARCHITECTURE.md" | sed 's/^ *Layers, bottom first://') ||
  { echo "ARCHITECTURE.md has no line 'Layers, bottom first: ...'" >&2; exit 1; }

declare -A level=()
depth=0
IFS='<' read -ra layers <<<"$order"
for layer in "${layers[@]}"; do
  IFS=',' read -ra folders <<<"$layer"
  for folder in "${folders[@]}"; do
    folder=$(echo "$folder" | tr -d ' ')
    [ -n "$folder" ] && level[$folder]=$depth
  done
  depth=$((depth + 1))
done

status=0
for dir in "$root"/src/*/; do
  folder=$(basename "$dir")
  if [ -z "${level[$folder]+set}" ]; then
    echo "src/$folder/ is in no layer of ARCHITECTURE.md" >&2
    status=1
  fi
done

# Every include of a project header: file, the folder it lies in, the folder it includes.
while IFS=: read -r file line text; do
  own=${file#"$root"/src/}
  own=${own%%/*}
  [ "$own" = "$(basename "$file")" ] && continue  # a main file: above everything
  included=$(echo "$text" | sed -E 's/^[[:space:]]*#include "([^/"]+)\/.*/\1/')
  [ "$included" = "$own" ] && continue
  [ -n "${level[$included]+set}" ] || continue  # not a folder of src/
  if [ -z "${level[$own]+set}" ] || [ "${level[$included]}" -ge "${level[$own]}" ]; then
    echo "${file#"$root"/}:$line: src/$own/ includes src/$included/, which is not below it" >&2
    status=1
  fi
done < <(grep -rnE '^[[:space:]]*#include "[^/"]+/' "$root/src" --include='*.h' --include='*.cpp' || true)
exit $status

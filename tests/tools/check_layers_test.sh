#!/usr/bin/env bash
# The layering check passes on the source tree as it is and fails on a copy with one include
# planted upward, or sideways into another folder of the same layer, naming the file and line.
# Usage: bash tests/tools/check_layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/src" "$source_dir/ARCHITECTURE.md" "$work/"

bash "$source_dir/tools/check_layers.sh" "$work" || { echo "FAIL: the tree as it is" >&2; exit 1; }

expect_refused() {  # file, include, what the message must name
  local file=$1 include=$2 named=$3
  cp "$work/$file" "$work/$file.saved"
  printf '#include "%s"\n' "$include" >>"$work/$file"
  if out=$(bash "$source_dir/tools/check_layers.sh" "$work" 2>&1); then
    echo "FAIL: $file including $include passed" >&2
    exit 1
  fi
  grep -qF "$named" <<<"$out" || { echo "FAIL: message does not name $named: $out" >&2; exit 1; }
  mv "$work/$file.saved" "$work/$file"
}
expect_refused src/logs/exclusion.cpp run/run.h "src/logs/exclusion.cpp:"
expect_refused src/common/config.h logs/exclusion.h "src/common/config.h:"
expect_refused src/daily/bulletin.cpp logs/exclusion.h "src/daily/bulletin.cpp:"
expect_refused src/platform/files.h common/config.h "src/platform/files.h:"
echo "layering check: passes as it is, refuses 4 planted includes"

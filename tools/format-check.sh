#!/usr/bin/env bash
# Every tracked C++ source keeps the house style of .clang-format. Prints the files that drifted
# and how to mend them; exits 1 when any did. Skips quietly (exit 0 with a note) when there is no
# clang-format or the tree is not a git checkout.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format check skipped: clang-format is not installed"
  exit 0
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format check skipped: not a git checkout"
  exit 0
fi
count=$(git ls-files -- '*.cpp' '*.h' | wc -l)
# One clang-format per batch of files; every drift prints "file:line:col: error: ...".
drifted=$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r clang-format --dry-run -Werror --ferror-limit=1 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$drifted" ]; then
  echo "These sources drifted from .clang-format:"
  sed 's/^/  /' <<< "$drifted"
  echo "Mend with: clang-format -i $(tr '\n' ' ' <<< "$drifted")"
  exit 1
fi
echo "format check: $count sources in the house style"

#!/usr/bin/env bash
# scripts/checks/format.sh [--fix]: every C++ line changed since the commit
# that brought in this check must be formatted by .clang-format. With --fix
# the changed lines are formatted in place (the `format` build target).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
base=d059438fdaf0bebafc207d5733a2a8468508b639
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null 2>&1; then
  echo "format: history before $base is missing (shallow clone); check skipped" >&2
  exit 0
fi
diff_cmd=(git diff -U0 --no-color -M "$base" -- '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "${diff_cmd[@]}" | clang-format-diff -p1 -i
  exit 0
fi
out=$("${diff_cmd[@]}" | clang-format-diff -p1 || true)
if [ -n "$out" ]; then
  printf '%s\n' "$out" | head -200
  echo "format: the lines above are not formatted; run scripts/checks/format.sh --fix (or the format target)" >&2
  exit 1
fi

#!/usr/bin/env bash
# scripts/checks/format.sh [--fix]: every C++ file of the tree (tracked, or
# new and not ignored) must be formatted by .clang-format. The files are
# checked whole, one clang-format process per core. With --fix they are
# formatted in place (the `format` build target).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
jobs=$(nproc)
list() { git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h'; }
if [ "${1:-}" = "--fix" ]; then
  list | xargs -0 -r -P "$jobs" -n 16 clang-format -i
  exit 0
fi
if out=$(list | xargs -0 -r -P "$jobs" -n 16 clang-format --dry-run -Werror 2>&1); then
  exit 0
fi
printf '%s\n' "$out" | head -200
echo "format: the files above are not formatted; run scripts/checks/format.sh --fix (or the format target)" >&2
exit 1

#!/usr/bin/env bash
# scripts/checks/core_tests.sh <build-dir>: no test of the GUI-free layer
# links QtGui or QtWidgets (the list is written by the test build).
set -euo pipefail
list="$1/core_tests.txt"
[ -f "$list" ] || { echo "core-tests: $list is missing" >&2; exit 1; }
bad=0
while IFS= read -r exe; do
  [ -n "$exe" ] || continue
  if readelf -d "$exe" | grep -E 'NEEDED.*(libQt6Gui|libQt6Widgets|libnuvela_ui)'; then
    echo "core-tests: $exe links the GUI" >&2
    bad=1
  fi
done < "$list"
exit $bad

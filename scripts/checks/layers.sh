#!/usr/bin/env bash
# Fails when an include runs upward between the layers of src/app.
# Bottom to top: utils and l10n and constants, models, services, providers;
# then the UI: theme, widgets, screens, and the root files (app_scope,
# nuvela_app, navigator_keys, ...). A folder may include its own layer and
# the ones below it, never one above.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root/src/app"

# folder: the folders it must not include
declare -A above=(
  [utils]="models services providers theme widgets screens"
  [l10n]="models services providers theme widgets screens"
  [constants]="models services providers theme widgets screens"
  [models]="services providers theme widgets screens"
  [services]="providers theme widgets screens"
  [providers]="theme widgets screens"
  [theme]="widgets screens"
  [widgets]="screens"
)
root_headers='app_scope|nuvela_app|navigator_keys|app_overlay_plan'
bad=0
for dir in "${!above[@]}"; do
  [ -d "$dir" ] || continue
  for up in ${above[$dir]}; do
    if grep -rnE "^#include \"$up/" "$dir" --include='*.h' --include='*.cpp'; then bad=1; fi
  done
  if grep -rnE "^#include \"($root_headers)\.h\"" "$dir" --include='*.h' --include='*.cpp'; then bad=1; fi
done
# Screens and widgets reach the root through the navigator keys
# (navigator_keys.h), never through the root application class itself.
for dir in screens widgets; do
  if grep -rnE '^#include "nuvela_app\.h"' "$dir" --include='*.h' --include='*.cpp'; then bad=1; fi
done
if [ $bad -ne 0 ]; then
  echo "layers: the includes above run upward (see scripts/checks/layers.sh for the order)" >&2
  exit 1
fi

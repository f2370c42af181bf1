#!/usr/bin/env bash
# Fails when an include runs upward between the layers of src/app, or
# when a role's folder of screens reaches into another role's.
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
# A role's folder of screens includes no other role's folder: what two roles
# share lives in screens/common/ or widgets/. Neither those nor the shared
# areas at the root of screens/ (auth/, expense/, security/) include a role's
# folder. The routers may: the files at the root of screens/ (auth wrapper,
# link pages, notification router, role homes) and screens/homes/.
roles="owner employee parent tablet admin"
routers='homes'
cross=0
while IFS= read -r hit; do
  file=${hit%%:*}
  inc=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$hit")
  case $file in
    screens/*/*) own=${file#screens/}; own=${own%%/*} ;;
    *) own=widgets ;;
  esac
  case " $routers " in *" $own "*) continue ;; esac
  role=${inc#screens/}; role=${role%%/*}
  [ "$role" = "$own" ] && continue
  echo "$hit"
  cross=1
done < <(grep -rnE "^#include \"screens/($(tr ' ' '|' <<<"$roles"))/" screens widgets --include='*.h' --include='*.cpp' | grep -E '^(screens/[^/:]+/|widgets/)')
if [ $cross -ne 0 ]; then
  echo "layers: the includes above reach another role's folder; move what two roles share to screens/common/ or widgets/" >&2
  bad=1
fi
if [ $bad -ne 0 ]; then
  echo "layers: the includes above run upward (see scripts/checks/layers.sh for the order)" >&2
  exit 1
fi

#!/usr/bin/env bash
# Fails when the application file itself needs a library of face detection
# (OpenCV, dlib and the numeric libraries under them) or Qt Multimedia: those
# come with the face library and the media library, loaded when a face is
# first looked for or something first plays or opens a camera.
#   scripts/checks/app_libraries.sh <libapp.so>
set -euo pipefail
app=$1
needed=$(readelf -d "$app" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
  echo "app_libraries: no libraries listed in $app" >&2
  exit 1
fi
bad=0
if face=$(grep -E '^lib(opencv_|dlib|blas|lapack|tbb)' <<<"$needed"); then
  echo "app_libraries: $app needs $(tr '\n' ' ' <<<"$face")- these belong to the face library" >&2
  bad=1
fi
if media=$(grep -E '^libQt6Multimedia' <<<"$needed"); then
  echo "app_libraries: $app needs $(tr '\n' ' ' <<<"$media")- these belong to the media library" >&2
  bad=1
fi
exit $bad

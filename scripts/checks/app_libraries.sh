#!/usr/bin/env bash
# Fails when the application file itself needs a library of face detection
# (OpenCV, dlib and the numeric libraries under them): those come with the
# face library, loaded when a face is first looked for.
#   scripts/checks/app_libraries.sh <libapp.so>
set -euo pipefail
app=$1
needed=$(readelf -d "$app" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
  echo "app_libraries: no libraries listed in $app" >&2
  exit 1
fi
if bad=$(grep -E '^lib(opencv_|dlib|blas|lapack|tbb)' <<<"$needed"); then
  echo "app_libraries: $app needs $(tr '\n' ' ' <<<"$bad")- these belong to the face library" >&2
  exit 1
fi
# Qt Charts and Qt PDF come with the charts and the PDF libraries, loaded
# when a chart is first shown or a PDF first read.
if bad=$(grep -E '^libQt6(Charts|Pdf)' <<<"$needed"); then
  echo "app_libraries: $app needs $(tr '\n' ' ' <<<"$bad")- these belong to the charts/pdf libraries" >&2
  exit 1
fi

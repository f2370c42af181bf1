#!/usr/bin/env bash
# Fails when the application file itself needs a library of face detection
# (OpenCV, dlib and the numeric libraries under them), Qt Multimedia, Qt
# Charts or Qt PDF: those come with the face, media, charts and PDF
# libraries, loaded when a face is first looked for, something first plays
# or opens a camera, a chart is first shown or a PDF first read.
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
# Qt Charts and Qt PDF come with the charts and the PDF libraries, loaded
# when a chart is first shown or a PDF first read.
if drawn=$(grep -E '^libQt6(Charts|Pdf)' <<<"$needed"); then
  echo "app_libraries: $app needs $(tr '\n' ' ' <<<"$drawn")- these belong to the charts/pdf libraries" >&2
  bad=1
fi
exit $bad

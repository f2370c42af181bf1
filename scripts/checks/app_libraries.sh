#!/usr/bin/env bash
# Fails when the host program or the application file loads, directly or
# through the libraries they need, a library of face detection (OpenCV,
# dlib and the numeric libraries under them), Qt Multimedia, Qt Charts,
# Qt PDF, Qt Print Support, zxing-cpp, libqrencode or Qt Positioning: those
# come with the face, media, charts, PDF, QR and positioning libraries,
# loaded when a face is first looked for, something first plays or opens a
# camera, a chart is first shown, a PDF first read or printed, a QR code
# first read or drawn, or a position first asked for, and never before the
# first frame.
#   scripts/checks/app_libraries.sh <program or library>...
set -euo pipefail
bad=0
for file in "$@"; do
  # Every library the loader brings in with the file (what ldd resolves).
  loaded=$(ldd "$file" | sed -n 's/^[[:space:]]*\([^[:space:]]*\.so[^[:space:]]*\).*/\1/p')
  if [ -z "$loaded" ]; then
    echo "app_libraries: no libraries listed for $file" >&2
    exit 1
  fi
  check() {
    local pattern=$1 owner=$2 found
    if found=$(grep -E "$pattern" <<<"$loaded"); then
      echo "app_libraries: $file loads $(tr '\n' ' ' <<<"$found")- these belong to the $owner" >&2
      bad=1
    fi
  }
  check '^lib(opencv_|dlib|blas|lapack|tbb)' "face library"
  check '^libQt6Multimedia' "media library"
  check '^libQt6(Charts|Pdf|PrintSupport)' "charts/pdf libraries"
  check '^lib(ZXing|qrencode)' "QR library"
  check '^libQt6Positioning' "positioning library"
done
exit $bad

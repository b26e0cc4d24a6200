#!/usr/bin/env bash
# Builds the icon painter and redraws every PNG of data/png, then checks that the drawn set is
# exactly the set data/lumora.qrc compiles in.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${ICONPAINTER_BUILD_DIR:-$root/build/iconpainter}"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
export QT_QPA_PLATFORM=offscreen
"$build/iconpainter" "$root/data/png"

drawn="$("$build/iconpainter" --list | sort)"
listed="$(grep -o 'png/[^<]*\.png</file>' "$root/data/lumora.qrc" | sed -e 's|^png/||' -e 's|</file>$||' | sort)"
if [[ "$drawn" != "$listed" ]]; then
  echo "generate.sh: drawn images and data/lumora.qrc differ:" >&2
  diff <(echo "$drawn") <(echo "$listed") >&2 || true
  exit 1
fi
echo "generate.sh: $(echo "$drawn" | wc -l) images written to data/png"

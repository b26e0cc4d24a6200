#!/usr/bin/env bash
# Builds the screenshot tools and writes docs/screenshots/bookmarks-{landscape,portrait}.png,
# docs/screenshots/rss-{landscape,portrait}.png,
# docs/screenshots/chrome-{landscape,portrait}.png, docs/screenshots/portrait.png and
# docs/screenshots/start.png from the real main window on a virtual X display.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${SCREENSHOTS_BUILD_DIR:-$root/build/screenshots}"

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}"
export CCACHE_NOHASHDIR=1
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bookmarkshots rssshots portraitshot chromeshots startshot -j2 >/dev/null
mkdir -p "$root/docs/screenshots"
xvfb-run -a -s "-screen 0 800x480x24" "$build/bookmarkshots" "$root/docs/screenshots"
QT_LOGGING_RULES='*.debug=false' xvfb-run -a -s "-screen 0 800x480x24" \
  "$build/rssshots" "$root/docs/screenshots"
QT_LOGGING_RULES='*.debug=false' xvfb-run -a -s "-screen 0 800x480x24" \
  "$build/portraitshot" "$root/docs/screenshots/portrait.png"
QT_LOGGING_RULES='*.debug=false' xvfb-run -a -s "-screen 0 800x480x24" \
  "$build/chromeshots" "$root/docs/screenshots"
QT_LOGGING_RULES='*.debug=false' xvfb-run -a -s "-screen 0 800x480x24" \
  "$build/startshot" "$root/docs/screenshots"

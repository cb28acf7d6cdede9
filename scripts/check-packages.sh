#!/usr/bin/env bash
# The packagers' checks, beside the test command: builds both Debian packages from build/ and
# runs Debian's own tools over them. lintian must print nothing (no error, no warning), the
# desktop entry must pass desktop-file-validate and the AppStream metadata appstreamcli's
# validation. Installs the three tools first when they are missing.
#   bash scripts/check-packages.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
[ -f "$BUILD/CPackConfig.cmake" ] || { echo "check-packages: no configured build in $BUILD (run scripts/run.sh or scripts/test.sh first)" >&2; exit 2; }

TOOLS=(lintian appstream desktop-file-utils)
missing=()
for p in "${TOOLS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "check-packages: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

WORK="$(mktemp -d /tmp/zendrel-check-packages-XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" >"$WORK/build.log" 2>&1 || { tail -30 "$WORK/build.log" >&2; exit 1; }
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/debs" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log" >&2; echo "check-packages: cpack failed" >&2; exit 1; }

failed=0
# lintian warns that it runs as root; its findings are the lines with a tag.
lintian --fail-on error,warning "$WORK"/debs/*.deb >"$WORK/lintian.log" 2>&1 || failed=1
if grep -q '^[EWX]: ' "$WORK/lintian.log"; then failed=1; fi
grep -v 'running with root privileges' "$WORK/lintian.log" || true

ROOT="$WORK/root"
for deb in "$WORK"/debs/*.deb; do dpkg -x "$deb" "$ROOT"; done
desktop-file-validate "$ROOT/usr/share/applications/zendrel.desktop" || failed=1
for metainfo in "$ROOT"/usr/share/metainfo/*.metainfo.xml; do
  [ -e "$metainfo" ] || { echo "check-packages: the game has no AppStream metadata" >&2; failed=1; break; }
  # --no-net: the screenshots' addresses are checked for form, not fetched.
  appstreamcli validate --no-net --pedantic "$metainfo" || failed=1
done

if [ "$failed" = 0 ]; then
  echo "check-packages: lintian, desktop-file-validate and appstreamcli find nothing to fault"
else
  echo "check-packages: FAILED (above)" >&2
fi
exit "$failed"

#!/usr/bin/env bash
# The Debian packages, built from the build folder BUILD and unpacked into a temporary root
# (dpkg -x), and a cmake --install into another prefix: every file where a Linux program keeps
# it, the control files, and the installed programs run from there: the game draws the table
# from its own content pack with its own host jar, the service answers on loopback.
# usage: packages_test.sh BUILD
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
PYTHON=/usr/bin/python3  # Debian's, with PIL (the content pack's tools)

# How the test sees that the service answers. With the service's health call in place this is
# HEALTH_PATH=/healthz: a GET that must answer 200.
HEALTH_PATH=/healthz

WORK="$(mktemp -d /tmp/zendrel-packages-XXXXXX)"
SERVICE_PID=""
cleanup() {
  if [ -n "$SERVICE_PID" ]; then kill -TERM "$SERVICE_PID" 2>/dev/null || true; wait "$SERVICE_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "packages: FAILED: $*" >&2; exit 1; }
note() { echo "packages: $*"; }
# The installed programs must find their own files, not the build's through the environment.
unset ZENDREL_RES_DIR ZENDREL_HOST_CLASSPATH ZENDREL_JVM_LIB ZENDREL_SERVICE_URL

# ---- the packages -----------------------------------------------------------------------------
note "building the packages"
if ! cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/debs" >"$WORK/cpack.log" 2>&1; then
  cat "$WORK/cpack.log" >&2
  fail "cpack did not build the packages"
fi
GAME_DEB="$(ls "$WORK"/debs/zendrel_*.deb)"
SERVICE_DEB="$(ls "$WORK"/debs/zendrel-service_*.deb)"

field() { dpkg-deb -f "$1" "$2"; }
[ "$(field "$GAME_DEB" Package)" = zendrel ] || fail "the game's package is not named zendrel"
[ "$(field "$SERVICE_DEB" Package)" = zendrel-service ] || fail "the service's package is not named zendrel-service"
for dep in openjdk-17-jre-headless libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 \
           libsdl2-mixer-2.0-0 libsqlite3-0 libdeflate0; do
  field "$GAME_DEB" Depends | tr ',' '\n' | grep -q "^ *$dep\b" || fail "zendrel does not depend on $dep: $(field "$GAME_DEB" Depends)"
done
for dep in adduser libsodium23 libpq5 libssl3 libsqlite3-0; do
  field "$SERVICE_DEB" Depends | tr ',' '\n' | grep -q "^ *$dep\b" || fail "zendrel-service does not depend on $dep: $(field "$SERVICE_DEB" Depends)"
done
dpkg-deb -e "$SERVICE_DEB" "$WORK/control"
[ "$(cat "$WORK/control/conffiles")" = /etc/default/zendrel-service ] || fail "the environment file is not the service's conffile"
for script in postinst prerm postrm; do
  [ -x "$WORK/control/$script" ] || fail "zendrel-service has no executable $script"
  sh -n "$WORK/control/$script" || fail "$script is not valid sh"
done
tr '\n' ' ' <"$WORK/control/postinst" | grep -q "adduser [^;]*--system[^;]* zendrel-service" || fail "postinst does not make the system user"
# The unit is enabled, started and stopped through init-system-helpers, which keeps what the
# administrator chose; systemctl itself only reloads.
if grep -n "systemctl" "$WORK"/control/{postinst,prerm,postrm} | grep -v "systemctl --system daemon-reload"; then
  fail "a maintainer script calls systemctl for more than a reload"
fi
grep -q "deb-systemd-invoke restart zendrel-service.service" "$WORK/control/postinst" || fail "postinst does not start the unit"
grep -q "deb-systemd-invoke stop zendrel-service.service" "$WORK/control/prerm" || fail "prerm does not stop the unit"
# Debian keeps games in /usr/games; the service is a network server.
[ "$(field "$GAME_DEB" Section)" = games ] || fail "the game's section is $(field "$GAME_DEB" Section)"
[ "$(field "$SERVICE_DEB" Section)" = net ] || fail "the service's section is $(field "$SERVICE_DEB" Section)"
for deb in "$GAME_DEB" "$SERVICE_DEB"; do [ "$(field "$deb" Priority)" = optional ] || fail "$deb is not optional"; done

ROOT="$WORK/root"
dpkg -x "$GAME_DEB" "$ROOT"
dpkg -x "$SERVICE_DEB" "$ROOT"
for f in usr/games/zendrel usr/libexec/zendrel/zendrel-game usr/bin/zendrel-service usr/share/zendrel/manifest.txt \
         usr/share/zendrel/zendrel-host.jar usr/share/zendrel/gfx/logoicon.png \
         usr/share/applications/zendrel.desktop usr/share/metainfo/org.example.zendrel.metainfo.xml \
         usr/share/man/man6/zendrel.6.gz \
         usr/share/man/man8/zendrel-service.8.gz usr/lib/systemd/system/zendrel-service.service \
         etc/default/zendrel-service; do
  [ -e "$ROOT/$f" ] || fail "the packages lack /$f"
done
[ ! -e "$ROOT/usr/bin/zendrel" ] || fail "the game's program is in /usr/bin, not /usr/games"

# The AppStream metadata launches the desktop entry; its screenshots are the build's own.
grep -qF '<launchable type="desktop-id">zendrel.desktop</launchable>' \
  "$ROOT/usr/share/metainfo/org.example.zendrel.metainfo.xml" || fail "the AppStream metadata does not launch zendrel.desktop"
"$PYTHON" - "$BUILD/packaging/screenshots" <<'EOF' || fail "the build took no screenshots of the game"
import sys
from PIL import Image
for name in ("table", "options", "statistics"):
    im = Image.open(f"{sys.argv[1]}/{name}.png").convert("RGB")
    assert im.size == (800, 1280), (name, im.size)
    colours = im.getcolors(1 << 20)
    assert colours is None or len(colours) > 1000, name + " is nearly blank"
EOF

# Each package's changelog (for its version) and machine-readable copyright file.
for package in zendrel zendrel-service; do
  doc="$ROOT/usr/share/doc/$package"
  zcat "$doc/changelog.gz" | head -1 | grep -qxF "$package ($(field "$GAME_DEB" Version)) unstable; urgency=medium" ||
    fail "/usr/share/doc/$package/changelog.gz does not start with this version"
  head -1 "$doc/copyright" | grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "/usr/share/doc/$package/copyright is not machine-readable"
done
grep -q "^Files: usr/share/zendrel/fonts/advertregular.ttf" "$ROOT/usr/share/doc/zendrel/copyright" ||
  fail "the game's copyright file does not name the fonts it carries"

# The desktop entry starts the program on the PATH with the themed icon, each size a real PNG.
grep -qx "Exec=zendrel" "$ROOT/usr/share/applications/zendrel.desktop" || fail "the desktop entry does not run zendrel"
grep -qx "Icon=zendrel" "$ROOT/usr/share/applications/zendrel.desktop" || fail "the desktop entry names no icon"
"$PYTHON" - "$ROOT/usr/share/icons/hicolor" <<'EOF' || fail "the icons are not right"
import os, sys
from PIL import Image
root = sys.argv[1]
for size in (16, 22, 24, 32, 48, 64, 128, 256):
    path = os.path.join(root, f"{size}x{size}", "apps", "zendrel.png")
    im = Image.open(path)
    assert im.format == "PNG" and im.size == (size, size), (path, im.format, im.size)
    assert len(set(im.convert("RGB").getdata())) > 8, path + " is blank"
EOF
for page in usr/share/man/man6/zendrel.6.gz usr/share/man/man8/zendrel-service.8.gz; do
  zcat "$ROOT/$page" | groff -man -Tutf8 -ww -z 2>"$WORK/groff.log" && [ ! -s "$WORK/groff.log" ] ||
    { cat "$WORK/groff.log" >&2; fail "/$page does not read cleanly"; }
done

# The unit: its own user, state folder, hardening and flags from /etc/default.
UNIT="$ROOT/usr/lib/systemd/system/zendrel-service.service"
for line in "User=zendrel-service" "StateDirectory=zendrel-service" "StateDirectoryMode=0700" "NoNewPrivileges=yes" \
            "ProtectSystem=strict" "ProtectHome=yes" "PrivateTmp=yes" \
            "EnvironmentFile=-/etc/default/zendrel-service" \
            "ExecStart=/usr/bin/zendrel-service --data /var/lib/zendrel-service \$ZENDREL_SERVICE_FLAGS"; do
  grep -qxF "$line" "$UNIT" || fail "the unit lacks the line $line"
done
grep -q "^ZENDREL_SERVICE_FLAGS=" "$ROOT/etc/default/zendrel-service" || fail "the environment file sets no flags"
if command -v systemd-analyze >/dev/null; then
  # Checked with the program where it lies here; any complaint fails.
  sed "s#/usr/bin/zendrel-service#$ROOT/usr/bin/zendrel-service#" "$UNIT" >"$WORK/zendrel-service.service"
  systemd-analyze verify --man=no "$WORK/zendrel-service.service" >"$WORK/verify.log" 2>&1 &&
    [ ! -s "$WORK/verify.log" ] || { cat "$WORK/verify.log" >&2; fail "systemd-analyze finds fault with the unit"; }
fi

# ---- the installed programs -------------------------------------------------------------------
for installed_program in usr/games/zendrel usr/bin/zendrel-service; do
  program="$(basename "$installed_program")"
  installed="$("$ROOT/$installed_program" --version)"
  built="$("$BUILD/$program" --version)"
  [[ "$installed" =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+(\ \(git\ [0-9a-f]+\))?$ ]] || fail "$program --version says '$installed'"
  [ "$installed" = "$built" ] || fail "the installed $program says '$installed', the build '$built'"
done

note "starting the installed service"
mkdir -p "$WORK/service"
"$ROOT/usr/bin/zendrel-service" --data "$WORK/service" --listen 127.0.0.1:0 --pwhash-ops 1 \
  --pwhash-mem 8192 >"$WORK/service/ready" 2>"$WORK/service/log" &
SERVICE_PID=$!
port=""
for _ in $(seq 1 300); do
  port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/service/ready")"
  [ -n "$port" ] && break
  kill -0 "$SERVICE_PID" 2>/dev/null || break
  sleep 0.1
done
[ -n "$port" ] || { cat "$WORK/service/log" >&2; fail "the installed service did not start"; }
URL="http://127.0.0.1:$port"
"$PYTHON" - "$URL" "$HEALTH_PATH" <<'EOF' || { cat "$WORK/service/log" >&2; fail "the installed service does not answer"; }
import json, sys, urllib.request
url, health = sys.argv[1], sys.argv[2]
if health:
    with urllib.request.urlopen(url + health, timeout=30) as r:
        assert r.status == 200, r.status
else:
    req = urllib.request.Request(url + "/Score.svc/Rest/devid", data=b'{"game":"zndrl"}',
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=30) as r:
        body = r.read().decode()
        assert r.status == 200 and "devid" in body, (r.status, body)
EOF

# The game's post-install step makes the host's class archive with this machine's runtime (here
# into the unpacked root); the prerm takes it away; a runtime that changes makes it again.
note "making the host's class archive as the game's post-install step does"
dpkg-deb -e "$GAME_DEB" "$WORK/game-control"
for script in postinst prerm; do
  [ -x "$WORK/game-control/$script" ] || fail "zendrel has no executable $script"
  sh -n "$WORK/game-control/$script" || fail "the game's $script is not valid sh"
done
grep -qx "interest-noawait /usr/lib/jvm" "$WORK/game-control/triggers" || fail "zendrel does not watch the Java runtimes"
grep -qF "rm -f /usr/share/zendrel/zendrel-host.jsa" "$WORK/game-control/prerm" || fail "the game's prerm leaves the archive"
sed "s#/usr/share/zendrel/#$ROOT/usr/share/zendrel/#g" "$WORK/game-control/postinst" >"$WORK/game-postinst"
sh "$WORK/game-postinst" configure || fail "the game's postinst failed"
[ -s "$ROOT/usr/share/zendrel/zendrel-host.jsa" ] || fail "the game's postinst made no class archive"

note "running the installed game"
mkdir -p "$WORK/data"
printf 'step 1\nscreenshot %s\nquit\n' "$WORK/table.png" >"$WORK/table.script"
ZENDREL_SERVICE_URL="$URL" "$ROOT/usr/games/zendrel" --headless --data "$WORK/data" --start table \
  --script "$WORK/table.script" >"$WORK/game.out" 2>"$WORK/game.log" ||
  { cat "$WORK/game.out" "$WORK/game.log" >&2; fail "the installed game failed"; }
if grep -qv '^{"ok":true' "$WORK/game.out"; then cat "$WORK/game.out" "$WORK/game.log" >&2; fail "the installed game refused a command"; fi
grep -qF "host: desktop host running ($ROOT/usr/share/zendrel/zendrel-host.jar)" "$WORK/game.log" ||
  { cat "$WORK/game.log" >&2; fail "the installed game did not run its own host jar"; }
"$PYTHON" - "$WORK/table.png" <<'EOF' || fail "the installed game drew no table"
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
assert im.size == (800, 1280), im.size
colours = im.getcolors(1 << 20)  # None: more than that many
assert colours is None or len(colours) > 1000, "too few colours for the table"
EOF

# The installed game's host maps the archive made on this machine.
mkfifo "$WORK/commands"
ZENDREL_SERVICE_URL="$URL" "$ROOT/usr/games/zendrel" --headless --data "$WORK/data" --start table \
  <"$WORK/commands" >/dev/null 2>"$WORK/archive.log" &
GAME_PID=$!
exec 3>"$WORK/commands"
mapped=""
for _ in $(seq 1 150); do
  if grep -qF "$ROOT/usr/share/zendrel/zendrel-host.jsa" "/proc/$GAME_PID/maps" 2>/dev/null; then mapped=1; break; fi
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
exec 3>&-
wait "$GAME_PID" || true
[ -n "$mapped" ] || { cat "$WORK/archive.log" >&2; fail "the installed game's host did not map the class archive"; }
if grep -qi "cds\|shared archive" "$WORK/archive.log"; then cat "$WORK/archive.log" >&2; fail "the JVM found fault with the class archive"; fi

# The program entry runs the analyses itself, without mapping the game's libraries.
note "running the installed analysis"
if readelf -d "$ROOT/usr/games/zendrel" | grep -qi "NEEDED.*\(SDL\|jvm\|sqlite\)"; then
  readelf -d "$ROOT/usr/games/zendrel" >&2; fail "the program entry links the game's libraries"
fi
# The game opens SDL_image, SDL_ttf and SDL_mixer at their first use: linked, their codecs would
# all be mapped before the first frame (the package still depends on them, checked above).
if readelf -d "$ROOT/usr/libexec/zendrel/zendrel-game" | grep -qi "NEEDED.*SDL2_\(image\|ttf\|mixer\)"; then
  readelf -d "$ROOT/usr/libexec/zendrel/zendrel-game" >&2; fail "the game links the SDL libraries it opens at use"
fi
"$ROOT/usr/games/zendrel" --analyze >"$WORK/analyze.out" 2>"$WORK/analyze.log" &&
  grep -q '"returnPercent":' "$WORK/analyze.out" ||
  { cat "$WORK/analyze.out" "$WORK/analyze.log" >&2; fail "the installed program did not analyse the machine"; }

# Without its pack the installed game names its own folder, not the build's.
rm "$ROOT/usr/share/zendrel/manifest.txt"
if "$ROOT/usr/games/zendrel" --headless --no-host --data "$WORK/data" </dev/null >/dev/null 2>"$WORK/nopack.log"; then
  fail "the installed game started without its content pack"
fi
grep -qF "the content pack in $ROOT/usr/share/zendrel " "$WORK/nopack.log" && grep -q "reinstall" "$WORK/nopack.log" ||
  { cat "$WORK/nopack.log" >&2; fail "the installed game did not name its own missing pack"; }

kill -TERM "$SERVICE_PID"
rc=0
wait "$SERVICE_PID" || rc=$?
SERVICE_PID=""
[ "$rc" = 0 ] || { cat "$WORK/service/log" >&2; fail "the installed service ended with $rc on SIGTERM"; }

# ---- cmake --install into another prefix ------------------------------------------------------
PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }
grep -qxF "ExecStart=$PREFIX/bin/zendrel-service --data /var/lib/zendrel-service \$ZENDREL_SERVICE_FLAGS" \
  "$PREFIX/lib/systemd/system/zendrel-service.service" || fail "the unit under $PREFIX does not run its program"
grep -qxF "EnvironmentFile=-$PREFIX/etc/default/zendrel-service" "$PREFIX/lib/systemd/system/zendrel-service.service" ||
  fail "the unit under $PREFIX does not read its environment file"
[ -f "$PREFIX/etc/default/zendrel-service" ] || fail "no environment file under $PREFIX/etc/default"
# The whole answer first: a `head` in the pipe could end the game by SIGPIPE, which pipefail
# would report as a silent failure.
printf 'draw\nquit\n' | "$PREFIX/games/zendrel" --headless --no-host --data "$WORK/data" --start table \
  >"$WORK/prefix.out" 2>"$WORK/prefix.log" || { cat "$WORK/prefix.log" >&2; fail "the game installed by cmake --install failed"; }
answer="$(sed -n 1p "$WORK/prefix.out")"
[[ "$answer" == '{"ok":true'* ]] || { cat "$WORK/prefix.log" >&2; fail "the game under $PREFIX did not draw: $answer"; }

note "both packages install and run"

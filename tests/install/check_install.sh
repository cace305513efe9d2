#!/usr/bin/env bash
# The game as a user gets it, run from where it was installed with the source tree out of reach.
#   check_install.sh prefix BUILD_DIR SOURCE_DIR   cmake --install into a temporary prefix, move the
#                                                  prefix, run the game headless from the moved copy
#   check_install.sh deb BUILD_DIR SOURCE_DIR      make the Debian package with CPack, unpack it with
#                                                  dpkg -x and run the game headless from it
# "Out of reach": PAWBOLT_ASSETS_DIR is unset and PAWBOLT_IGNORE_SOURCE_TREE turns off the
# developer's fallback to the source and build trees, so only the installed data can be found.
# Where a private mount namespace can be made (root), the source tree is also hidden for real under
# an empty tmpfs while the game runs.
set -euo pipefail
mode="$1"
build="$(cd "$2" && pwd)"
source_dir="$(cd "$3" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/pawbolt-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "check_install ($mode): $*" >&2; exit 1; }

# Runs bin/pawbolt under a root headless for 300 frames and checks its exit code and report.
run_from() {
  local root="$1" program="$1/bin/pawbolt"
  [ -x "$program" ] || fail "no program at $program"
  local report="$work/report.json"
  local hide=()
  if unshare -m true 2>/dev/null; then
    hide=(unshare -m sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$source_dir")
  fi
  "${hide[@]}" env -u PAWBOLT_ASSETS_DIR PAWBOLT_IGNORE_SOURCE_TREE=1 HOME="$work/home" \
    XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" XDG_STATE_HOME="$work/home/state" \
    "$program" --headless --frames 300 --autoplay --seed 5 --report "$report" >"$work/run.log" 2>&1 ||
    { cat "$work/run.log" >&2; fail "the installed game exited with $?"; }
  python3 - "$report" "$root" <<'PY' || { cat "$work/run.log" >&2; fail "the report does not show a clean run from the install"; }
import json, os, sys
report, root = json.load(open(sys.argv[1])), os.path.realpath(sys.argv[2])
assert report["frames"] == 300, report["frames"]
assert report["errors"] == 0, report["firstErrors"]
assert report["assetsFrom"] == "installed", report["assetsFrom"]
assert os.path.realpath(report["assetsDir"]) == os.path.join(root, "share", "pawbolt"), report["assetsDir"]
# The embedded cloud found its rules and template in the installed data and is online.
assert report["cloud"]["mode"] == "embedded", report["cloud"]
assert report["cloud"]["reachable"] is True, report["cloud"]
PY
  # The player's data went to the XDG data folder, not next to the program.
  [ -f "$work/home/data/pawbolt/prefs.db" ] || fail "no preference store in \$XDG_DATA_HOME/pawbolt"
  [ -f "$work/home/data/pawbolt/cloud/pawbolt.db" ] || fail "no embedded cloud data in \$XDG_DATA_HOME/pawbolt/cloud"
  "$program" --version | grep -q '^pawbolt [0-9]' || fail "--version does not print the version"
  # Every option --help lists is in the man page.
  local man="$root/share/man/man6/pawbolt.6"
  [ -f "$man" ] || fail "no man page at $man"
  for option in $("$program" --help | grep -o '^  --[a-z-]*'); do
    grep -q -- "$(sed 's/-/\\\\-/g' <<<"$option")" "$man" || fail "the man page does not describe $option"
  done
  for f in share/applications/com.zorv.pawbolt.desktop share/metainfo/com.zorv.pawbolt.metainfo.xml \
           share/icons/hicolor/scalable/apps/com.zorv.pawbolt.svg share/icons/hicolor/256x256/apps/com.zorv.pawbolt.png \
           share/pawbolt/generated/sounds/jump.wav share/pawbolt/data/settings.json \
           share/pawbolt/cloud/database.rules.json share/pawbolt/cloud/remote-config.json; do
    [ -s "$root/$f" ] || fail "missing $f"
  done
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/com.zorv.pawbolt.desktop" || fail "the desktop entry does not validate"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --pedantic "$root/share/metainfo/com.zorv.pawbolt.metainfo.xml" >"$work/as.log" 2>&1 ||
      { cat "$work/as.log" >&2; fail "the metainfo file does not validate"; }
  fi
}

case "$mode" in
  prefix)
    cmake --install "$build" --prefix "$work/A" >/dev/null
    mv "$work/A" "$work/B"
    run_from "$work/B"
    ;;
  deb)
    (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1) ||
      { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
    deb="$(ls "$work"/pkg/pawbolt_*.deb)"
    depends="$(dpkg-deb -f "$deb" Depends)"
    for lib in libsdl2 libopenal libcurl fonts-dejavu-core; do
      grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib (Depends: $depends)"
    done
    dpkg-deb -c "$deb" >"$work/contents.txt"
    grep -q './usr/bin/pawbolt$' "$work/contents.txt" || fail "the package holds no /usr/bin/pawbolt"
    dpkg -x "$deb" "$work/root"
    run_from "$work/root/usr"
    ;;
  *)
    fail "mode must be prefix or deb"
    ;;
esac
echo "check_install ($mode): the installed game runs"

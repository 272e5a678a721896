#!/usr/bin/env bash
# The installed programs, their manual pages, the desktop entry and the Debian package, checked
# as a user meets them.
#   packaging_test.sh CASE BUILD_DIR SOURCE_DIR CLI WINDOW_BUILT
# CASE is install, manual-pages, desktop-entry or package; CLI is the build tree's
# skyecholog-cli; WINDOW_BUILT is 1 when the desktop window is part of the build.
set -euo pipefail

case_name=$1 build=$2 source=$3 build_cli=$4 window=$5
tmp=$(mktemp -d "${TMPDIR:-/tmp}/skyecholog-packaging-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
}

# Runs the recorder on the demo recording in a new working folder and leaves its output there.
record_demo() {
  local cli=$1 demo=$2 work=$3
  mkdir -p "$work"
  (cd "$work" && "$cli" record --input "$demo" --table obs.evt --start-time 2026-12-14T21:59:00Z \
    >out.txt 2>err.txt) || fail "$cli record exited with $?: $(cat "$work/err.txt")"
}

check_install() {
  local prefix="/opt/sky echolog"  # a space in it, as any prefix may have
  DESTDIR=$tmp/root cmake --install "$build" --prefix "$prefix" >/dev/null
  local p=$tmp/root$prefix
  local expected=(bin/skyecholog-cli share/skyecholog/ind1.bmp share/skyecholog/demo-11025.wav
    share/man/man1/skyecholog-cli.1.gz share/doc/skyecholog/copyright
    share/doc/skyecholog/changelog.gz)
  if [ "$window" = 1 ]; then
    expected+=(bin/skyecholog share/man/man1/skyecholog.1.gz share/applications/skyecholog.desktop
      share/icons/hicolor/scalable/apps/skyecholog.svg
      share/icons/hicolor/128x128/apps/skyecholog.png)
  fi
  for unit in "$source"/packaging/*.service "$source"/packaging/*.service.in; do
    if [ -e "$unit" ]; then expected+=("lib/systemd/system/$(basename "${unit%.in}")"); fi
  done
  for f in "${expected[@]}"; do
    [ -f "$p/$f" ] || fail "the install step did not install $f"
  done

  # Far from the build tree and the checkout, the installed recorder gives what the build
  # tree's gives.
  record_demo "$p/bin/skyecholog-cli" "$p/share/skyecholog/demo-11025.wav" "$tmp/installed"
  record_demo "$build_cli" "$source/data/demo-11025.wav" "$tmp/built"
  [ -s "$tmp/installed/out.txt" ] || fail "the installed recorder listed no event"
  [ -s "$tmp/installed/obs.evt" ] || fail "the installed recorder wrote no table"
  cmp "$tmp/installed/out.txt" "$tmp/built/out.txt" || fail "the event lists differ"
  cmp "$tmp/installed/obs.evt" "$tmp/built/obs.evt" || fail "the tables differ"
  diff <(cd "$tmp/installed/obs" && ls) <(cd "$tmp/built/obs" && ls) || fail "the audio files differ"

  if [ "$window" = 1 ]; then
    check_installed_window "$p"
  fi
}

# The installed window, started offscreen in a working folder of its own with the recorded table
# on its command line, reads the dial picture installed with it and then opens the table (which
# it does only once the dial is made). strace shows which files it opened.
check_installed_window() {
  local p=$1 work=$tmp/window
  need strace
  mkdir -p "$work"
  # Qt makes a runtime folder in TMPDIR when the session has none; this one goes with $tmp.
  mkdir -m 700 "$tmp/runtime"
  cp -r "$tmp/installed/obs.evt" "$tmp/installed/obs" "$work/"
  local trace=$tmp/window.trace
  (cd "$work" && XDG_RUNTIME_DIR=$tmp/runtime QT_QPA_PLATFORM=offscreen exec strace -f -qq -e trace=openat -o "$trace" \
    "$p/bin/skyecholog" obs.evt >"$tmp/window.out" 2>&1) &
  local tracer=$! opened=
  for _ in $(seq 300); do
    if grep -Eq "\"($work/)?obs.evt\", O_RDONLY[^=]*= [0-9]" "$trace" 2>/dev/null; then
      opened=1
      break
    fi
    kill -0 "$tracer" 2>/dev/null || break
    sleep 0.1
  done
  local window_pid
  window_pid=$(head -n 1 "$trace" | cut -d' ' -f1)
  if [ -n "$window_pid" ]; then kill "$window_pid" 2>/dev/null || true; fi
  wait "$tracer" 2>/dev/null || true
  grep -q "\"$p/share/skyecholog/ind1.bmp\", O_RDONLY[^=]*= [0-9]" "$trace" ||
    fail "the window did not read the installed dial picture: $(grep ind1 "$trace")"
  [ -n "$opened" ] || fail "the window did not open the table: $(cat "$tmp/window.out")"
  [ -s "$work/Skyecholog.hst" ] || fail "the window wrote no start line into the working folder"
}

check_manual_pages() {
  need man
  for page in "$source"/packaging/*.1; do
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  done
  # Every command and option the recorder's help names is in its manual page.
  local text
  text=$(LC_ALL=C MANWIDTH=200 man -l "$source/packaging/skyecholog-cli.1" 2>/dev/null)
  for section in SYNOPSIS COMMANDS "EXIT STATUS" FILES; do
    grep -q "^$section" <<<"$text" || fail "skyecholog-cli(1) has no $section section"
  done
  local commands
  commands=$("$build_cli" --help | awk '/^commands:/ {on = 1; next} on && /^  [a-z]/ {print $1}')
  [ -n "$commands" ] || fail "skyecholog-cli --help lists no command"
  for command in $commands; do
    grep -q "^   $command\$" <<<"$text" || fail "skyecholog-cli(1) does not describe $command"
    for option in $("$build_cli" "$command" --help | grep -o -- '--[a-z0-9-]*' | sort -u); do
      [ "$option" = --help ] && continue
      grep -q -- "$option\b" <<<"$text" || fail "skyecholog-cli(1) does not name $command $option"
    done
  done
}

check_desktop_entry() {
  need desktop-file-validate
  local entry=$source/packaging/skyecholog.desktop report
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
  if grep -E "error|warning" <<<"$report"; then
    fail "desktop-file-validate found faults"
  fi
  grep -qx "Exec=skyecholog %f" "$entry" || fail "the entry does not start the window"
  grep -qx "Icon=skyecholog" "$entry" || fail "the entry does not name the icon"
}

check_package() {
  need cpack dpkg-deb dpkg-shlibdeps lintian readelf ldd
  cpack -G DEB -B "$tmp/package" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$tmp/cpack.log")"
  local debs=("$tmp"/package/*.deb)
  [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
  local deb=${debs[0]}

  # The package holds exactly what the install step installs under /usr.
  DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
  diff <(cd "$tmp/root" && find . ! -type d | sed 's|^\.||' | sort) \
    <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$' | sort) ||
    fail "the package's files differ from the installed ones (< installed, > packaged)"

  # Its dependencies are the packages of the libraries the programs link.
  local depends packages
  depends=$(dpkg-deb -f "$deb" Depends)
  packages=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
  for program in "$tmp"/root/usr/bin/*; do
    for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      local path owner
      path=$(ldd "$program" | awk -v name="$library" '$1 == name {print $3}')
      owner=$({ dpkg -S "$path" || dpkg -S "$(readlink -f "$path")"; } 2>/dev/null |
        awk -F: 'NR == 1 {print $1}')
      [ -n "$owner" ] || fail "no installed package holds $library"
      grep -qxF "$owner" <<<"$packages" ||
        fail "$(basename "$program") links $library of $owner, which Depends lacks: $depends"
    done
  done
  # Read whole first: grep -q stops at the match, and under pipefail the writer's SIGPIPE would
  # fail the check now and then (and leave dpkg-deb's temporary folder behind).
  description=$(dpkg-deb -f "$deb" Description)
  grep -q "radio echoes" <<<"$description" || fail "the description is not there"

  # lintian leaves caches in the temporary folder; they go with ours.
  TMPDIR="$tmp" lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 || fail "lintian: $(cat "$tmp/lintian.log")"
}

case $case_name in
  install) check_install ;;
  manual-pages) check_manual_pages ;;
  desktop-entry) check_desktop_entry ;;
  package) check_package ;;
  *) fail "unknown case $case_name" ;;
esac

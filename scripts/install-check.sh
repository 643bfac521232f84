#!/usr/bin/env bash
# Installs a built tree (default build/) into a temporary prefix and checks what a desktop
# gets: the four programs and Mirelda's notes reader, which start from there on an empty data folder, a valid desktop
# entry for each, pointing at its program, and the icon the entries name.
set -euo pipefail
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
command -v desktop-file-validate >/dev/null || {
  echo "desktop-file-validate is missing (package desktop-file-utils)" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install check: $*" >&2; exit 1; }
reader=$prefix/libexec/mirelda/mirelda-notes-reader
[ -x "$reader" ] || fail "Mirelda's notes reader is not installed at $reader"
printer=$prefix/libexec/mirelda/mirelda-print
[ -x "$printer" ] || fail "Mirelda's print program is not installed at $printer"
# It starts from there: with no print system to ask, it says there is no printer.
out=$(CUPS_SERVER=$tmp/no-scheduler.sock timeout 20 "$printer" Mirelda </dev/null 2>&1) && [ "$out" = noprinter ] \
  || fail "$printer does not run from the install: $out"
entries=("$prefix"/share/applications/*.desktop)
[ ${#entries[@]} -eq 4 ] && [ -e "${entries[0]}" ] || fail "expected 4 desktop entries, found: ${entries[*]}"
for entry in "${entries[@]}"; do
  desktop-file-validate "$entry" || fail "$entry does not validate"
  for key in 'Name' 'Name\[ja\]' 'Comment' 'Comment\[ja\]' 'Icon' 'Categories'; do
    grep -q "^$key=." "$entry" || fail "$entry has no $key"
  done
  exe=$(sed -n 's/^Exec=//p' "$entry")
  [ -x "$exe" ] || fail "$entry runs $exe, which is not installed"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] \
    && [ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "icon $icon is not installed"
  # Started from elsewhere, on an empty folder: the program shows its first window and goes
  # idle, so it finds what it needs from the install alone.
  mkdir -p "$tmp/data" "$tmp/cwd"
  out=$(cd "$tmp/cwd" && MIRELDA_DATA_DIR=$tmp/data MIRELDA_PROBE_IDLE=1 QT_QPA_PLATFORM=offscreen \
        timeout 60 "$exe" 2>&1) || fail "$exe did not start: $out"
  grep -q '^idle ' <<<"$out" || fail "$exe never showed its first window: $out"
done
echo "install check: ${#entries[@]} programs installed and started, desktop entries valid"

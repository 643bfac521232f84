#!/usr/bin/env bash
# Installs a built tree (default build/) into temporary prefixes and checks what a desktop
# gets: the four commands under the suite's names, Mirelda's notes reader and print
# program, which start from there on an empty data folder; a valid desktop entry for each,
# whose Exec line, read by the desktop entry rules, names its command; the icon the entries name; and the uninstall
# script, which removes every installed file and every folder the install made, and nothing
# else. One prefix is new and has a blank in its name, as "$HOME/my apps" has; the other holds
# the user's own files in bin/ and share/applications/ already, and every character that Exec
# must quote or escape, and ";", which CMake takes for the end of a list item. A staged
# install (DESTDIR, as a package build makes) lists the same files as a plain one, and once
# its tree is in place its uninstall removes them all, and of the folders only its own. An
# installed Mirelda prints through the install's print program, never through the build's.
set -euo pipefail
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
command -v desktop-file-validate >/dev/null || {
  echo "desktop-file-validate is missing (package desktop-file-utils)" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() { echo "install check: $*" >&2; exit 1; }

# The arguments of an Exec value, each ended by a NUL, by the desktop entry rules: the value
# is a string (escapes \s \n \t \r \\), then split at blanks; an argument that holds a
# reserved character must be quoted whole in double quotes, inside which \" \` \$ \\ stand for
# the character and no other backslash may stand; %% is a percent sign, and since the
# suite's entries take no file or URL, any other field code is an error.
exec_arguments() {
  local value=$1 s='' arg='' c n i in_arg=0 quoted=0 args=()
  for ((i = 0; i < ${#value}; i++)); do
    c=${value:i:1}
    if [ "$c" = '\' ]; then
      n=${value:i+1:1}
      i=$((i + 1))
      case $n in
        s) s+=' ' ;;
        n) s+=$'\n' ;;
        t) s+=$'\t' ;;
        r) s+=$'\r' ;;
        '\') s+='\' ;;
        *) echo "the escape \\$n is not one of a string" >&2; return 1 ;;
      esac
    else
      s+=$c
    fi
  done
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    if [ $quoted = 1 ]; then
      case $c in
        '\')
          n=${s:i+1:1}
          case $n in
            '"' | '`' | '$' | '\') arg+=$n; i=$((i + 1)) ;;
            *) echo "a backslash before '$n' in a quoted argument" >&2; return 1 ;;
          esac ;;
        '"')
          quoted=0
          n=${s:i+1:1}
          [ -z "$n" ] || [ "$n" = ' ' ] || { echo "a quote that does not end its argument" >&2; return 1; } ;;
        *) arg+=$c ;;
      esac
      continue
    fi
    case $c in
      ' ')
        [ $in_arg = 1 ] && args+=("$arg")
        arg='' in_arg=0 ;;
      '"')
        [ $in_arg = 0 ] || { echo "a quote inside an argument" >&2; return 1; }
        quoted=1 in_arg=1 ;;
      $'\t' | $'\n' | "'" | '\' | '>' | '<' | '~' | '|' | '&' | ';' | '$' | '*' | '?' | '#' | '(' | ')' | '`')
        echo "the reserved character '$c' outside quotes" >&2
        return 1 ;;
      *) arg+=$c in_arg=1 ;;
    esac
  done
  [ $quoted = 0 ] || { echo "a quote that is never closed" >&2; return 1; }
  [ $in_arg = 1 ] && args+=("$arg")
  for arg in "${args[@]}"; do
    s=''
    for ((i = 0; i < ${#arg}; i++)); do
      c=${arg:i:1}
      if [ "$c" = '%' ]; then
        [ "${arg:i+1:1}" = '%' ] || { echo "the field code %${arg:i+1:1}" >&2; return 1; }
        i=$((i + 1))
      fi
      s+=$c
    done
    printf '%s\0' "$s"
  done
}

# The rules themselves, on values whose arguments are known.
expect_arguments() {
  local value=$1 got
  shift
  got=$(exec_arguments "$value" | tr '\0' '\n') || fail "the Exec value [$value] is refused"
  [ "$got" = "$(printf '%s\n' "$@")" ] || fail "the Exec value [$value] reads as [$got]"
}
expect_refused() {
  exec_arguments "$1" >/dev/null 2>&1 && fail "the Exec value [$1] is taken, though it breaks the rules"
  return 0
}
expect_arguments '/opt/x/bin/mirelda' /opt/x/bin/mirelda
expect_arguments '"/opt/my apps/bin/mirelda" --x' '/opt/my apps/bin/mirelda' --x
expect_arguments '"/opt/a\\"b \\$c \\`d \\\\e 100%%"' '/opt/a"b $c `d \e 100%'
expect_arguments '/opt/my apps/bin/mirelda' /opt/my apps/bin/mirelda
expect_refused '/opt/$x/bin/mirelda'
expect_refused '"/opt/a"b'
expect_refused '"/opt/a\b"'
expect_refused '/opt/x %f'

commands=(mirelda mirelda-data mirelda-race mirelda-sorvane)

# Every file and folder under a folder, one a line, relative to it.
tree() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }
# The files and symbolic links alone.
files() { (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }
own=libexec/mirelda

check_prefix() {
  local prefix=$1 entry exe icon out name args before
  before=$([ ! -d "$prefix" ] || tree "$prefix")
  local beforeFiles=$([ ! -d "$prefix" ] || files "$prefix")
  cmake --install "$build" --prefix "$prefix" >/dev/null
  # The list names every file the install put there, and no other.
  [ "$(LC_ALL=C sort "$prefix/$own/install-manifest.txt")" = "$(LC_ALL=C comm -13 <(echo "$beforeFiles") <(files "$prefix"))" ] ||
    fail "the list in $prefix/$own names [$(tr '\n' ' ' <"$prefix/$own/install-manifest.txt")], not the files installed: $(LC_ALL=C comm -13 <(echo "$beforeFiles") <(files "$prefix") | tr '\n' ' ')"
  local reader=$prefix/libexec/mirelda/mirelda-notes-reader
  [ -x "$reader" ] || fail "Mirelda's notes reader is not installed at $reader"
  local printer=$prefix/libexec/mirelda/mirelda-print
  [ -x "$printer" ] || fail "Mirelda's print program is not installed at $printer"
  # It starts from there: with no print system to ask (and no printer chosen), it says so.
  out=$(env -u LPDEST -u PRINTER HOME="$tmp" CUPS_SERVERROOT="$tmp" CUPS_SERVER="$tmp/no-scheduler.sock" \
    timeout 20 "$printer" Mirelda </dev/null 2>&1) && [ "$out" = "unreachable No such file or directory" ] ||
    fail "$printer does not run from the install: $out"
  [ "$(cd "$prefix/bin" && LC_ALL=C ls | grep -vx -e someone-else -e own-tool | tr '\n' ' ')" = "${commands[*]} " ] ||
    fail "bin/ holds [$(ls "$prefix/bin" | tr '\n' ' ')], not the commands ${commands[*]}"
  local entries=("$prefix"/share/applications/mirelda*.desktop)
  [ ${#entries[@]} -eq 4 ] && [ -e "${entries[0]}" ] || fail "expected 4 desktop entries, found: ${entries[*]}"
  for entry in "${entries[@]}"; do
    desktop-file-validate "$entry" || fail "$entry does not validate"
    for key in 'Name' 'Name\[ja\]' 'Comment' 'Comment\[ja\]' 'Icon' 'Categories'; do
      grep -q "^$key=." "$entry" || fail "$entry has no $key"
    done
    name=$(basename "$entry" .desktop)
    mapfile -d '' args < <(exec_arguments "$(sed -n 's/^Exec=//p' "$entry")" || echo refused)
    [ ${#args[@]} -eq 1 ] && [ "${args[0]}" = "$prefix/bin/$name" ] ||
      fail "$entry: its Exec line reads as [${args[*]}], not the one argument [$prefix/bin/$name]"
    exe=${args[0]}
    [ -x "$exe" ] || fail "$entry runs $exe, which is not installed"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] \
      && [ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "icon $icon is not installed"
    # Started from elsewhere, on an empty folder: the program shows its first window and goes
    # idle, so it finds what it needs from the install alone.
    rm -rf "$tmp/data" && mkdir -p "$tmp/data" "$tmp/cwd"
    out=$(cd "$tmp/cwd" && MIRELDA_DATA_DIR=$tmp/data MIRELDA_PROBE_IDLE=1 QT_QPA_PLATFORM=offscreen \
          timeout 60 "$exe" 2>&1) || fail "$exe did not start: $out"
    grep -q '^idle ' <<<"$out" || fail "$exe never showed its first window: $out"
  done

  # Its print program is the install's own; with that one gone, Mirelda tells it is missing
  # rather than print through the copy in the build it was installed from, which is there.
  [ -x "$build/mirelda/mirelda-print" ] || fail "the build has no print program at $build/mirelda/mirelda-print"
  helper() {
    (cd "$tmp/cwd" && MIRELDA_DATA_DIR=$tmp/data MIRELDA_PROBE_IDLE=helpers QT_QPA_PLATFORM=offscreen \
      timeout 60 "$prefix/bin/mirelda" 2>&1 | sed -n 's/^helper mirelda-print //p')
  }
  out=$(helper)
  [ "$out" = "$(realpath "$printer")" ] || fail "Mirelda in $prefix would print through [$out], not $printer"
  rm "$printer"
  out=$(helper)
  [ "$out" = missing ] || fail "with $printer removed, Mirelda in $prefix would print through [$out]"

  # A second install into the same prefix, then the uninstall: the prefix is as it was, but
  # for a file put into the install's bin/ in between, which stays with its folder.
  cmake --install "$build" --prefix "$prefix" >/dev/null
  local expected=$before
  if [ ! -e "$prefix/bin/someone-else" ]; then
    echo keep >"$prefix/bin/someone-else"
    expected+=$'\n./bin\n./bin/someone-else'
  fi
  expected=$(sed '/^$/d' <<<"$expected" | LC_ALL=C sort -u)
  out=$(sh "$prefix/$own/uninstall") || fail "the uninstall failed: $out"
  [ -d "$prefix" ] || fail "the uninstall removed the prefix $prefix"
  [ "$(tree "$prefix")" = "$expected" ] ||
    fail "after the uninstall $prefix holds [$(tree "$prefix" | tr '\n' ' ')], not [$(tr '\n' ' ' <<<"$expected")]"
}

check_prefix "$tmp/my apps"
# A prefix where the user has commands and desktop entries of their own.
odd="$tmp/odd \"name\" it's \$HOME & \`x\` 100% (a b) #1; c"
mkdir -p "$odd/bin" "$odd/share/applications" "$odd/share/empty"
echo keep >"$odd/bin/someone-else"
echo keep >"$odd/bin/own-tool"
echo keep >"$odd/share/applications/own.desktop"
check_prefix "$odd"

# A staged install, as a package build makes: the files land under DESTDIR, the list and the
# desktop entries name the prefix alone. Put in place, its uninstall empties the prefix.
staged=$tmp/placed
DESTDIR=$tmp/stage cmake --install "$build" --prefix "$staged" >/dev/null
stage=$tmp/stage$staged
[ -f "$stage/$own/install-manifest.txt" ] || fail "the staged install wrote no list into $stage/$own"
[ "$(LC_ALL=C sort "$stage/$own/install-manifest.txt")" = "$(files "$stage")" ] ||
  fail "the staged install's list names [$(tr '\n' ' ' <"$stage/$own/install-manifest.txt")], not its files: $(files "$stage" | tr '\n' ' ')"
cmake --install "$build" --prefix "$tmp/plain" >/dev/null
[ "$(cat "$stage/$own/install-manifest.txt")" = "$(cat "$tmp/plain/$own/install-manifest.txt")" ] ||
  fail "the staged install's list is not the plain install's"
! grep -rlF "$tmp/stage" "$stage/share/applications" "$stage/$own" >/dev/null || fail "a staged file names the stage folder"
# The tree it is copied into has empty folders of its own, as an icon theme's package ships
# them: the uninstall removes every file it put there and its own folder, and keeps those.
# From the stage it cannot know which of the others were there before: it keeps them all.
[ "$(cat "$stage/$own/install-folders.txt")" = "$own" ] ||
  fail "the staged install lists as made [$(tr '\n' ' ' <"$stage/$own/install-folders.txt")], not $own alone"
ownFolders=(libexec)
for apps in "$stage"/share/icons/hicolor/*/apps; do
  ownFolders+=("${apps#"$stage/"}")
done
for folder in "${ownFolders[@]}"; do
  mkdir -p "$staged/$folder"
done
cp -a "$stage/." "$staged/"
out=$(sh "$staged/$own/uninstall") || fail "the staged tree's uninstall failed: $out"
[ -z "$(files "$staged")" ] || fail "after the staged tree's uninstall $staged holds: $(files "$staged" | tr '\n' ' ')"
[ ! -e "$staged/$own" ] || fail "the staged tree's uninstall left $staged/$own"
for folder in "${ownFolders[@]}"; do
  [ -d "$staged/$folder" ] || fail "the staged tree's uninstall removed $staged/$folder, which was there before it"
done
echo "install check: ${#commands[@]} commands installed, started and uninstalled in two prefixes, the prefixes left as they were; the install's own print program used, none once it is removed; $(wc -l <"$stage/$own/install-manifest.txt") files listed by a staged install as by a plain one, and removed, the folders of the tree it went into kept; desktop entries valid, their Exec lines read by the desktop entry rules"

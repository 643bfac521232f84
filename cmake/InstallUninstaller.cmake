# Run by `cmake --install` after everything else is installed: writes the list of the files
# this install put into the prefix, and the script that removes them, into the suite's own
# folder LIBEXECDIR/mirelda. A list left there by an earlier install into the same prefix is
# kept in the new one, so the script removes what every install put there.
# Set before including: LIBEXECDIR (relative to the prefix), BUILD (a scratch folder).

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(root "$ENV{DESTDIR}${prefix}")
set(own "${LIBEXECDIR}/mirelda")
set(manifest "${own}/install-manifest.txt")
set(script "${own}/uninstall")

set(files "")
if(EXISTS "${root}/${manifest}")
  file(STRINGS "${root}/${manifest}" files)
endif()
string(LENGTH "${root}/" rootLength)
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  string(FIND "${file}" "${root}/" at)
  if(at EQUAL 0)
    string(SUBSTRING "${file}" ${rootLength} -1 relative)
    list(APPEND files "${relative}")
  endif()
endforeach()
list(APPEND files "${manifest}" "${script}")
list(REMOVE_DUPLICATES files)
list(SORT files)
list(JOIN files "\n" lines)
file(WRITE "${BUILD}/install-manifest.txt" "${lines}\n")

file(RELATIVE_PATH up "${root}/${own}" "${root}")
file(WRITE "${BUILD}/uninstall" "#!/bin/sh
# Removes what `cmake --install` put into this prefix: the files that install-manifest.txt
# beside this script lists, then this folder. Nothing else is touched: the data folder (and
# every file a program wrote there) stays. Run it as the user who installed (sudo for a
# system prefix).
set -eu
here=$(cd \"$(dirname \"$0\")\" && pwd)
prefix=$(cd \"$here/${up}\" && pwd)
[ -f \"$here/install-manifest.txt\" ] || { echo \"uninstall: $here/install-manifest.txt is missing\" >&2; exit 1; }
# The list is read whole first: it is one of the files removed.
list=$(cat \"$here/install-manifest.txt\")
count=0
while IFS= read -r file; do
  [ -n \"$file\" ] || continue
  if [ -e \"$prefix/$file\" ] || [ -L \"$prefix/$file\" ]; then
    rm -f -- \"$prefix/$file\"
    count=$((count + 1))
  fi
done <<EOF_LIST
$list
EOF_LIST
rmdir -- \"$here\" 2>/dev/null || true
echo \"uninstall: $count files removed from $prefix\"
")
file(INSTALL DESTINATION "${prefix}/${own}" TYPE FILE FILES "${BUILD}/install-manifest.txt")
file(INSTALL DESTINATION "${prefix}/${own}" TYPE PROGRAM FILES "${BUILD}/uninstall")

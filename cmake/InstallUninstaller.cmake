# Run by `cmake --install` after everything else is installed: writes the list of the files
# this install put into the prefix, the list of the folders it made there, and the script
# that removes them, into the suite's own folder LIBEXECDIR/mirelda. The lists name paths
# relative to the prefix, so a staged install (DESTDIR) writes the same lists as one straight
# into the prefix, and the script finds the prefix from where it stands. Lists left there by
# an earlier install into the same prefix are kept in the new ones, so the script removes
# what every install put there.
# Set before including: LIBEXECDIR (relative to the prefix), BUILD (a scratch folder); and,
# by cmake/InstallFolders.cmake at the start of the install, SUITE_INSTALL_ROOT and
# SUITE_NEW_FOLDERS.

set(prefix "${CMAKE_INSTALL_PREFIX}")
set(root "${SUITE_INSTALL_ROOT}")
set(own "${LIBEXECDIR}/mirelda")
set(manifest "${own}/install-manifest.txt")
set(folderList "${own}/install-folders.txt")
set(script "${own}/uninstall")

set(files "")
if(EXISTS "${root}/${manifest}")
  file(STRINGS "${root}/${manifest}" files)
endif()
# CMake notes each file it installed by its path without DESTDIR, the paths joined by ";",
# which the prefix may hold too: so the notes are cut only where a ";" comes before the
# prefix. A path outside the prefix (an absolute destination) is left out.
set(lead "${prefix}")
if(lead STREQUAL "/")
  set(lead "")
endif()
string(REPLACE ";${lead}/" "\n" paths ";${CMAKE_INSTALL_MANIFEST_FILES}")
string(FIND "${paths}" "\n" at)
while(NOT at EQUAL -1)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${paths}" ${at} -1 paths)
  string(FIND "${paths}" "\n" at)
  string(SUBSTRING "${paths}" 0 ${at} path)
  string(FIND "${path}" ";/" outside)
  if(NOT outside EQUAL -1)
    string(SUBSTRING "${path}" 0 ${outside} path)
  endif()
  if(EXISTS "${root}/${path}" OR IS_SYMLINK "${root}/${path}")
    list(APPEND files "${path}")
  endif()
endwhile()
list(APPEND files "${manifest}" "${folderList}" "${script}")
list(REMOVE_ITEM files "")
list(REMOVE_DUPLICATES files)
list(SORT files)
list(JOIN files "\n" lines)
file(WRITE "${BUILD}/install-manifest.txt" "${lines}\n")

set(folders "")
if(EXISTS "${root}/${folderList}")
  file(STRINGS "${root}/${folderList}" folders)
endif()
# A staged install (DESTDIR) cannot know which folders the tree it is copied into has already
# (bin/, an icon theme's folders): every one looks new in the stage. It lists only the suite's
# own folder, so that its uninstall never takes away a folder someone else put there.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  set(SUITE_NEW_FOLDERS "${own}")
endif()
foreach(folder IN LISTS SUITE_NEW_FOLDERS)
  if(IS_DIRECTORY "${root}/${folder}")
    list(APPEND folders "${folder}")
  endif()
endforeach()
list(REMOVE_ITEM folders "")
list(REMOVE_DUPLICATES folders)
# Deepest first: a folder sorts before every folder inside it.
list(SORT folders)
list(REVERSE folders)
list(JOIN folders "\n" lines)
file(WRITE "${BUILD}/install-folders.txt" "${lines}\n")

file(RELATIVE_PATH up "/${own}" "/")
file(WRITE "${BUILD}/uninstall" "#!/bin/sh
# Removes what `cmake --install` put into this prefix: the files that install-manifest.txt
# beside this script lists, then the folders that install-folders.txt lists as made by the
# install, deepest first, each only when it is empty, and this folder. Nothing else is
# touched: the data folder (and every file a program wrote there) stays, and so does every
# folder that holds anything else. Run it as the user who installed (sudo for a system
# prefix).
set -eu
here=$(cd \"$(dirname \"$0\")\" && pwd)
prefix=$(cd \"$here/${up}\" && pwd)
[ -f \"$here/install-manifest.txt\" ] || { echo \"uninstall: $here/install-manifest.txt is missing\" >&2; exit 1; }
# The lists are read whole first: they are among the files removed.
list=$(cat \"$here/install-manifest.txt\")
folders=''
[ ! -f \"$here/install-folders.txt\" ] || folders=$(cat \"$here/install-folders.txt\")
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
emptied=0
while IFS= read -r folder; do
  [ -n \"$folder\" ] || continue
  if [ -d \"$prefix/$folder\" ] && rmdir -- \"$prefix/$folder\" 2>/dev/null; then
    emptied=$((emptied + 1))
  fi
done <<EOF_LIST
$folders
EOF_LIST
rmdir -- \"$here\" 2>/dev/null || true
echo \"uninstall: $count files and $emptied folders removed from $prefix\"
")
file(INSTALL DESTINATION "${prefix}/${own}" TYPE FILE FILES "${BUILD}/install-manifest.txt" "${BUILD}/install-folders.txt")
file(INSTALL DESTINATION "${prefix}/${own}" TYPE PROGRAM FILES "${BUILD}/uninstall")

# Run by `cmake --install` before every other install rule. It spells the prefix one way for
# all of them (absolute, without "." or ".." steps or doubled slashes), so that the list of
# installed files can be cut where one path ends and the next begins; and it notes which of
# the folders the install puts files in do not exist yet, so that the uninstall may take
# away the folders this install made, and no other.
# Set before including: FOLDERS (the install's destination folders, relative to the prefix).

get_filename_component(CMAKE_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  # A relative DESTDIR is taken from the folder the install runs in, as file(INSTALL) does.
  get_filename_component(destdir "${destdir}" ABSOLUTE)
endif()
set(SUITE_INSTALL_ROOT "${destdir}${CMAKE_INSTALL_PREFIX}")

set(SUITE_NEW_FOLDERS "")
foreach(folder IN LISTS FOLDERS)
  if(IS_ABSOLUTE "${folder}")
    continue() # outside the prefix: not the uninstall's to take away
  endif()
  # The folder and each one above it, up to the prefix (never the prefix itself).
  while(NOT folder STREQUAL "" AND NOT folder STREQUAL ".")
    if(NOT IS_DIRECTORY "${SUITE_INSTALL_ROOT}/${folder}")
      list(APPEND SUITE_NEW_FOLDERS "${folder}")
    endif()
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES SUITE_NEW_FOLDERS)

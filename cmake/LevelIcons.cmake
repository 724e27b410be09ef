# Collects the pictograph names of the level tables: every `.levelIcon = "<name>"` in the given
# C++ files. Fails, naming the icon and the table, when a name is malformed or has no Twemoji SVG.
#
# Used by Assets.cmake, and on its own as a check:
#   cmake -DTABLES="a.cpp;b.cpp" -DTWEMOJI_DIR=<dir> -P cmake/LevelIcons.cmake

function(zv_collect_level_icons out_var twemoji_dir)
  set(icons "")
  foreach(table ${ARGN})
    if(NOT EXISTS "${table}")
      message(FATAL_ERROR "Assets: level table ${table} is missing")
    endif()
    get_filename_component(table_name "${table}" NAME)
    file(STRINGS "${table}" icon_lines REGEX "levelIcon[ \t]*=[ \t]*\"")
    foreach(line ${icon_lines})
      string(REGEX MATCHALL "levelIcon[ \t]*=[ \t]*\"[^\"]*\"" found "${line}")
      foreach(match ${found})
        string(REGEX REPLACE ".*\"([^\"]*)\"" "\\1" icon "${match}")
        if(NOT icon MATCHES "^[0-9a-f]+(-[0-9a-f]+)*$")
          message(FATAL_ERROR "Assets: level icon \"${icon}\" in ${table_name} is not a lower-case "
                              "hexadecimal code point name such as \"1f609\" or \"1f1fa-1f1f2\"")
        endif()
        if(NOT EXISTS "${twemoji_dir}/${icon}.svg")
          message(FATAL_ERROR "Assets: level icon \"${icon}\" in ${table_name} has no Twemoji picture "
                              "(${twemoji_dir}/${icon}.svg does not exist)")
        endif()
        list(APPEND icons "${icon}")
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES icons)
  list(SORT icons)
  if(NOT icons)
    message(FATAL_ERROR "Assets: no levelIcon found in the level tables")
  endif()
  set(${out_var} "${icons}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  zv_collect_level_icons(icons "${TWEMOJI_DIR}" ${TABLES})
  string(REPLACE ";" "\n" lines "${icons}")
  message("${lines}")
endif()

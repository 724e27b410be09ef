# The resource tree: every picture, sound, font and settings file the games load by name, generated
# from the sources under assets/ into ${ZV_RESOURCE_DIR}. One custom command per file, each with its
# own inputs, so an unchanged tree rebuilds nothing and a changed source rebuilds only its outputs.
#
# Needs: rsvg-convert (librsvg2-bin), sox, lame, and the pinned npm packages in assets/node_modules
# (scripts/setup.sh installs all of them).

set(ZV_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets")
set(ZV_NODE_MODULES "${ZV_ASSETS_DIR}/node_modules")

find_program(ZV_RSVG_CONVERT rsvg-convert)
find_program(ZV_SOX sox)
find_program(ZV_LAME lame)
foreach(tool ZV_RSVG_CONVERT ZV_SOX ZV_LAME)
  if(NOT ${tool})
    message(FATAL_ERROR "Assets: ${tool} not found; run scripts/setup.sh to install the asset tools")
  endif()
endforeach()
foreach(pkg "@twemoji/svg" "source-sans-pro" "@tabler/icons")
  if(NOT EXISTS "${ZV_NODE_MODULES}/${pkg}/package.json")
    message(FATAL_ERROR "Assets: npm package ${pkg} is not installed in assets/node_modules; "
                        "run scripts/setup.sh (it runs npm ci in assets/)")
  endif()
endforeach()

set(ZV_TWEMOJI_DIR "${ZV_NODE_MODULES}/@twemoji/svg")
set(ZV_FONT_DIR "${ZV_NODE_MODULES}/source-sans-pro/TTF")
set(ZV_TABLER_DIR "${ZV_NODE_MODULES}/@tabler/icons/icons/outline")
set(ZV_ASSET_OUTPUTS "")

# Renders an SVG to a PNG of the given pixel size. The PNG is written next to its final name and
# renamed, so an interrupted render never leaves a truncated file that looks up to date.
function(zv_render_svg svg png width height)
  cmake_parse_arguments(ARG "" "" "EXTRA_ARGS;DEPENDS" ${ARGN})
  get_filename_component(dir "${png}" DIRECTORY)
  file(RELATIVE_PATH rel "${ZV_RESOURCE_DIR}" "${png}")
  add_custom_command(
    OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -E env "FONTCONFIG_FILE=${ZV_FONTCONFIG_FILE}"
            ${ZV_RSVG_CONVERT} ${ARG_EXTRA_ARGS} -w ${width} -h ${height} -o "${png}.tmp" "${svg}"
    COMMAND ${CMAKE_COMMAND} -E rename "${png}.tmp" "${png}"
    DEPENDS "${svg}" ${ARG_DEPENDS}
    COMMENT "Rendering ${rel}"
    VERBATIM)
  set(ZV_ASSET_OUTPUTS ${ZV_ASSET_OUTPUTS} "${png}" PARENT_SCOPE)
endfunction()

function(zv_copy_file src dst)
  get_filename_component(dir "${dst}" DIRECTORY)
  file(RELATIVE_PATH rel "${ZV_RESOURCE_DIR}" "${dst}")
  add_custom_command(
    OUTPUT "${dst}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -E copy "${src}" "${dst}"
    DEPENDS "${src}"
    COMMENT "Copying ${rel}"
    VERBATIM)
  set(ZV_ASSET_OUTPUTS ${ZV_ASSET_OUTPUTS} "${dst}" PARENT_SCOPE)
endfunction()

# --- Fonts ---------------------------------------------------------------------------------------
# The four weights the font roles name. rsvg-convert also draws our wordmarks with them, through a
# fontconfig file that knows only these fonts, so the artwork never depends on the machine's fonts.
foreach(weight Regular Semibold Bold Black)
  zv_copy_file("${ZV_FONT_DIR}/SourceSansPro-${weight}.ttf"
               "${ZV_RESOURCE_DIR}/fonts/SourceSansPro-${weight}.ttf")
endforeach()
set(ZV_FONTCONFIG_FILE "${CMAKE_BINARY_DIR}/assets/fonts.conf")
file(CONFIGURE OUTPUT "${ZV_FONTCONFIG_FILE}" CONTENT [=[<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>@ZV_FONT_DIR@</dir>
  <cachedir>@CMAKE_BINARY_DIR@/assets/fontconfig-cache</cachedir>
</fontconfig>
]=] @ONLY)

# --- Pictographs of the level tables ---------------------------------------------------------------
# The level tables are the one list of pictographs: every `.levelIcon = "..."` in them is rendered
# into both picture folders. Editing a table re-runs this configuration, which fails on an icon
# that has no Twemoji picture.
set(ZV_LEVEL_TABLES
  "${CMAKE_SOURCE_DIR}/src/games/quorrel/classes/levelInfo.cpp"
  "${CMAKE_SOURCE_DIR}/src/games/quorrel/classes/dailyPuzzleLevelInfo.cpp")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZV_LEVEL_TABLES})
include("${CMAKE_CURRENT_LIST_DIR}/LevelIcons.cmake")
zv_collect_level_icons(ZV_LEVEL_ICONS "${ZV_TWEMOJI_DIR}" ${ZV_LEVEL_TABLES})
# A slot is 92 content units; 288 px keeps the slices sharp on a 3x screen.
foreach(icon ${ZV_LEVEL_ICONS})
  zv_render_svg("${ZV_TWEMOJI_DIR}/${icon}.svg"
                "${ZV_RESOURCE_DIR}/game_quorrel/images/dailypuzzles/${icon}.png" 288 288)
  zv_render_svg("${ZV_TWEMOJI_DIR}/${icon}.svg"
                "${ZV_RESOURCE_DIR}/game_quorrel/images/dailypuzzlesPies/${icon}.png" 288 288)
endforeach()

# --- Our own artwork -----------------------------------------------------------------------------
# source SVG (under assets/art) | output (under the resource tree) | width | height.
# Masks keep their pixel size (their geometry is in pixels); other pictures are rendered at about
# five pixels per content unit of their largest use, never below their source size.
set(ZV_ART
  "quorrel/pieceMask.svg|game_quorrel/images/pieceMask.png|928|928"
  "quorrel/pieceMaskIndicator.svg|game_quorrel/images/pieceMaskIndicator.png|928|928"
  "shell/mask.svg|images/large/misc/mask.png|640|640"
  "shell/splashscreen_quorrel_pies.svg|images/splashscreen_quorrel_pies.png|1536|2048"
  "shell/splashscreen_quorrel_dotGrid.svg|images/splashscreen_quorrel_dotGrid.png|1536|2048"
  "shell/splashscreen_skarrow_regular.svg|images/splashscreen_skarrow_regular.png|1536|2048"
  "shell/logo_quorrel_pies.svg|images/large/logo_quorrel_pies.png|900|600"
  "shell/logo_quorrel_dotGrid.svg|images/large/logo_quorrel_dotGrid.png|900|600"
  "shell/logo_skarrow_regular.svg|images/large/logo_skarrow_regular.png|900|600"
  "shell/tutorialhand.svg|images/large/tutorialhand.png|400|400"
  "shell/tutorial.svg|images/large/tutorial.png|1547|1447"
  "shell/rate_star.svg|images/large/misc/rate_star.png|300|300"
  "skarrow/plane.svg|game_skarrow/images/plane.png|320|380"
  "skarrow/plane_stream.svg|game_skarrow/images/plane_stream.png|480|480"
  "skarrow/bullet.svg|game_skarrow/images/bullet.png|160|320"
  "skarrow/bullet_dangerous.svg|game_skarrow/images/bullet_dangerous.png|160|320")
set(ZV_FONT_FILES "")
foreach(weight Regular Semibold Bold Black)
  list(APPEND ZV_FONT_FILES "${ZV_FONT_DIR}/SourceSansPro-${weight}.ttf")
endforeach()
foreach(entry ${ZV_ART})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 src)
  list(GET fields 1 dst)
  list(GET fields 2 width)
  list(GET fields 3 height)
  zv_render_svg("${ZV_ASSETS_DIR}/art/${src}" "${ZV_RESOURCE_DIR}/${dst}" ${width} ${height}
                DEPENDS "${ZV_FONTCONFIG_FILE}" ${ZV_FONT_FILES})
endforeach()

# --- Button icons --------------------------------------------------------------------------------
# assets/buttonIcons.txt maps each button id to a Tabler outline icon, drawn white.
set(ZV_BUTTON_ICONS "${ZV_ASSETS_DIR}/buttonIcons.txt")
set(ZV_ICON_CSS "${ZV_ASSETS_DIR}/tools/iconWhite.css")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZV_BUTTON_ICONS}")
file(STRINGS "${ZV_BUTTON_ICONS}" icon_rows REGEX "^[A-Za-z]")
foreach(row ${icon_rows})
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(GET fields 0 button_id)
  list(GET fields 1 tabler_name)
  if(NOT EXISTS "${ZV_TABLER_DIR}/${tabler_name}.svg")
    message(FATAL_ERROR "Assets: button icon \"${button_id}\" names Tabler icon \"${tabler_name}\", "
                        "which does not exist in ${ZV_TABLER_DIR}")
  endif()
  # The largest icon (the play button) is 79 content units: 256 px stays sharp on a 3x screen.
  zv_render_svg("${ZV_TABLER_DIR}/${tabler_name}.svg"
                "${ZV_RESOURCE_DIR}/images/large/icons/icon_${button_id}.png" 256 256
                EXTRA_ARGS -s "${ZV_ICON_CSS}" DEPENDS "${ZV_ICON_CSS}")
endforeach()

# --- Sounds --------------------------------------------------------------------------------------
# Each game package plays <package>/sound/<name>.mp3; the daily reminder names "sound.mp3".
set(ZV_SOUND_RECIPES "${ZV_ASSETS_DIR}/tools/makeSound.sh")
set(ZV_SOUNDS
  "game_quorrel/sound/tap.mp3"
  "game_quorrel/sound/16_swish_transition_subtle2.mp3"
  "game_quorrel/sound/5_letter_connect7.mp3"
  "game_quorrel/sound/9_level_complete.mp3"
  "game_quorrel/sound/7_wrong_word_3.mp3"
  "game_quorrel/sound/3_sec1.mp3"
  "game_quorrel/sound/09menuclick04.mp3"
  "game_quorrel/sound/shoot.mp3"
  "game_skarrow/sound/shoot.mp3"
  "game_skarrow/sound/WB_SwitchLevels.mp3"
  "game_skarrow/sound/x_swooosh.mp3"
  "game_skarrow/sound/16_swish_transition_subtle.mp3"
  "sound.mp3")
foreach(rel ${ZV_SOUNDS})
  get_filename_component(sound_name "${rel}" NAME_WE)
  set(out "${ZV_RESOURCE_DIR}/${rel}")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND bash "${ZV_SOUND_RECIPES}" "${sound_name}" "${out}"
    DEPENDS "${ZV_SOUND_RECIPES}"
    COMMENT "Synthesising ${rel}"
    VERBATIM)
  list(APPEND ZV_ASSET_OUTPUTS "${out}")
endforeach()

# --- Flying game levels --------------------------------------------------------------------------
# Hand-written level files and their index, copied as they are.
file(GLOB ZV_SKARROW_LEVELS CONFIGURE_DEPENDS "${ZV_ASSETS_DIR}/game_skarrow/levels/*.txt")
foreach(level ${ZV_SKARROW_LEVELS})
  get_filename_component(level_name "${level}" NAME)
  zv_copy_file("${level}" "${ZV_RESOURCE_DIR}/game_skarrow/levels/${level_name}")
endforeach()

# --- Product settings ----------------------------------------------------------------------------
# config/<product>.example.json -> resources/config/<product>.json (a build may supply its own).
file(GLOB ZV_CONFIG_EXAMPLES CONFIGURE_DEPENDS "${ZV_ASSETS_DIR}/config/*.example.json")
foreach(example ${ZV_CONFIG_EXAMPLES})
  get_filename_component(example_name "${example}" NAME)
  string(REGEX REPLACE "\\.example\\.json$" ".json" config_name "${example_name}")
  zv_copy_file("${example}" "${ZV_RESOURCE_DIR}/config/${config_name}")
endforeach()

add_custom_target(resources ALL DEPENDS ${ZV_ASSET_OUTPUTS})

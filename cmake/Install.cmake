# Installation and Debian packages: each product installs as its own desktop game.
#
#   <prefix>/bin/<product>                                   the executable (games/ in the packages)
#   <prefix>/share/<product>/                                its resource tree (found as ../share/<product>)
#   <prefix>/share/applications/<app id>.desktop             desktop entry
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/<app id>.png   icons from the product's logo
#   <prefix>/share/metainfo/<app id>.metainfo.xml            AppStream metadata
#   <prefix>/share/man/man6/<product>.6.gz                   manual page
#   <prefix>/share/doc/<product>/copyright, changelog.gz     licences of the code and every asset
#
# Each product is an install component of its own, so `cmake --install --component zolvane`
# installs one product and the target `packages` makes one Debian package per product.

include(GNUInstallDirs)
set(ZV_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
    "Folder of the executables under the prefix (the Debian packages put them in games)")
option(ZV_PACKAGE_BUILD "The build scripts/build-packages.sh makes for the Debian packages" OFF)

set(ZV_ICON_SIZES 32 48 64 128 256 512)
set(ZV_DESKTOP_DIR "${CMAKE_BINARY_DIR}/desktop")
set(ZV_DESKTOP_OUTPUTS "")
# The date of the current release, for the AppStream release entry, the manual pages and the
# changelogs.
set(ZV_RELEASE_DATE "2026-12-23")
set(ZV_CHANGELOG_DATE "Wed, 23 Dec 2026 12:00:00 +0000")
# The packages' long descriptions (and the manual pages'), in lines short enough for a package's
# description, and the desktop entries' keywords.
set(ZV_LONG_zolvane "A puzzle game for portrait screens. Every round hands you a piece of one to
three pie slices, which you place into one of six discs set in a ring; a
disc that fills up empties and clears its two neighbours. Numbered levels
are won by reaching their target score, and a daily puzzle, with an archive
of the past days, and a tutorial come with them.")
set(ZV_LONG_trevicle "A puzzle game for portrait screens. Every round hands you a piece of one to
three square cells, which you drag onto one of four small 3 x 3 grids; a
grid that fills up empties. Numbered levels are won by reaching their target
score, and a daily puzzle, with an archive of the past days, and a tutorial
come with them.")
set(ZV_LONG_skarrow "An action game for portrait screens. You fly a plane up through blocks of
obstacles that scroll towards you, shooting your way through them; the
further you get, the higher your score.")
set(ZV_KEYWORDS_zolvane "puzzle;pie;slices;ring;daily puzzle;")
set(ZV_KEYWORDS_trevicle "puzzle;grid;squares;cells;daily puzzle;")
set(ZV_KEYWORDS_skarrow "shooter;plane;flying;arcade;")

# A licence text as the paragraph of a machine-readable copyright file wants it: every line
# indented by one space, an empty line as " .".
function(zv_copyright_text file out)
  file(READ "${file}" text)
  string(REGEX REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
  string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
  string(REGEX REPLACE "\n" "\n " text "${text}")
  set(${out} " ${text}" PARENT_SCOPE)
endfunction()
# Our licence without its copyright line and the note after it.
file(READ "${CMAKE_SOURCE_DIR}/LICENSE" zv_license)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" zv_license "${zv_license}")
string(REGEX REPLACE "\n\nThe artwork.*" "\n" zv_license "${zv_license}")
file(WRITE "${CMAKE_BINARY_DIR}/desktop/mit.txt" "${zv_license}")
zv_copyright_text("${CMAKE_BINARY_DIR}/desktop/mit.txt" ZV_MIT_TEXT)
set(zv_ofl "${ZV_NODE_MODULES}/source-sans-pro/LICENSE.md")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/LICENSE"
             "${zv_ofl}")
zv_copyright_text("${zv_ofl}" ZV_OFL_TEXT)
find_program(ZV_GZIP gzip)

foreach(entry ${ZV_PRODUCTS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 product)
  list(GET fields 1 display_name)
  list(GET fields 2 flavour)
  list(GET fields 3 version)
  list(GET fields 4 app_id)
  list(GET fields 5 categories)
  list(GET fields 6 summary)
  string(REPLACE "," ";" categories "${categories};")
  string(REGEX REPLACE "_.*" "" game "${flavour}")
  if(NOT TARGET ${product})
    continue()
  endif()

  install(TARGETS ${product} RUNTIME DESTINATION ${ZV_INSTALL_BINDIR} COMPONENT ${product})
  # The whole tree minus what only the other products use.
  zv_foreign_resources(${flavour} foreign)
  set(excludes "")
  foreach(pattern ${foreign})
    list(APPEND excludes REGEX "${pattern}" EXCLUDE)
  endforeach()
  install(DIRECTORY "${ZV_RESOURCE_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/${product}" COMPONENT ${product}
          ${excludes})

  set(icon_svg "${ZV_DESKTOP_DIR}/icon_${flavour}.svg")
  zv_write_icon_svg(${flavour} "${icon_svg}")
  if(COMMAND zv_render_svg)
    # The window's own icon, in the resource tree.
    set(icon "${ZV_RESOURCE_DIR}/images/icon_${flavour}.png")
    zv_render_svg("${icon_svg}" "${icon}" 128 128 DEPENDS "${ZV_FONTCONFIG_FILE}" ${ZV_FONT_FILES})
    list(APPEND ZV_DESKTOP_OUTPUTS "${icon}")
    foreach(size ${ZV_ICON_SIZES})
      set(icon "${ZV_DESKTOP_DIR}/icons/${size}x${size}/${app_id}.png")
      zv_render_svg("${icon_svg}" "${icon}" ${size} ${size} DEPENDS "${ZV_FONTCONFIG_FILE}" ${ZV_FONT_FILES})
      list(APPEND ZV_DESKTOP_OUTPUTS "${icon}")
      install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
              COMPONENT ${product})
    endforeach()
  endif()

  set(ZV_DISPLAY_NAME "${display_name}")
  set(ZV_PRODUCT "${product}")
  set(ZV_APP_ID "${app_id}")
  set(ZV_SUMMARY "${summary}")
  set(ZV_CATEGORIES "${categories}")
  set(ZV_PRODUCT_VERSION "${version}")
  set(ZV_KEYWORDS "${ZV_KEYWORDS_${product}}")
  configure_file("${CMAKE_SOURCE_DIR}/assets/desktop/product.desktop.in" "${ZV_DESKTOP_DIR}/${app_id}.desktop" @ONLY)
  configure_file("${CMAKE_SOURCE_DIR}/assets/desktop/product.metainfo.xml.in"
                 "${ZV_DESKTOP_DIR}/${app_id}.metainfo.xml" @ONLY)
  install(FILES "${ZV_DESKTOP_DIR}/${app_id}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
          COMPONENT ${product})
  install(FILES "${ZV_DESKTOP_DIR}/${app_id}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
          COMPONENT ${product})

  # The manual page (section 6, games), the changelog and the copyright file.
  string(TOUPPER "${product}" ZV_PRODUCT_UPPER)
  string(SUBSTRING "${summary}" 0 1 first)
  string(SUBSTRING "${summary}" 1 -1 rest)
  string(TOLOWER "${first}" first)
  set(ZV_SUMMARY_LOWER "${first}${rest}")
  set(ZV_LONG_DESCRIPTION "${ZV_LONG_${product}}")
  set(ZV_FULL_DATADIR "${CMAKE_INSTALL_FULL_DATADIR}")
  set(doc "${ZV_DESKTOP_DIR}/doc/${product}")
  configure_file("${CMAKE_SOURCE_DIR}/assets/desktop/product.6.in" "${doc}/${product}.6" @ONLY)
  configure_file("${CMAKE_SOURCE_DIR}/assets/desktop/changelog.in" "${doc}/changelog" @ONLY)
  set(ZV_TWEMOJI_SECTION "")
  set(ZV_CCBY_LICENSE "")
  if(game STREQUAL "quorrel")
    set(ZV_TWEMOJI_SECTION "
Files: usr/share/${product}/game_quorrel/images/dailypuzzles/*.png
 usr/share/${product}/game_quorrel/images/dailypuzzlesPies/*.png
Copyright: 2019 Twitter, Inc. and other contributors, and the jdecked/twemoji contributors
License: CC-BY-4.0
Comment: The level and daily puzzle pictures, rendered to PNG from the SVG files of the npm
 package @twemoji/svg (15.0.0): scaled, not otherwise changed.
")
    set(ZV_CCBY_LICENSE "
License: CC-BY-4.0
 Licensed under the Creative Commons Attribution 4.0 International Public License. You may copy
 and redistribute the material in any medium or format, and remix, transform and build upon it
 for any purpose, even commercially, provided that you give appropriate credit, provide a link
 to the licence, and indicate if changes were made.
 .
 The full text of the licence: https://creativecommons.org/licenses/by/4.0/legalcode
")
  endif()
  configure_file("${CMAKE_SOURCE_DIR}/assets/desktop/copyright.in" "${doc}/copyright" @ONLY)
  # Compressed without a name or a time in the header, so that two builds give the same bytes.
  foreach(name "${product}.6" changelog)
    add_custom_command(OUTPUT "${doc}/${name}.gz" COMMAND "${ZV_GZIP}" -n -9 -f -k "${doc}/${name}"
                       DEPENDS "${doc}/${name}" VERBATIM)
    list(APPEND ZV_DESKTOP_OUTPUTS "${doc}/${name}.gz")
  endforeach()
  install(FILES "${doc}/${product}.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT ${product})
  install(FILES "${doc}/copyright" "${doc}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${product}"
          COMPONENT ${product})
  # What lintian notes about a game's own data: its font is its own copy (the wordmarks are drawn
  # in it and the text is measured by it), and the flying game's level files are data, not
  # documentation.
  set(overrides "${product}: font-in-non-font-package [usr/share/${product}/fonts/*]
${product}: font-outside-font-dir [usr/share/${product}/fonts/*]
")
  if(game STREQUAL "skarrow")
    string(APPEND overrides "${product}: package-contains-documentation-outside-usr-share-doc [usr/share/${product}/game_skarrow/levels/*]
")
  endif()
  file(WRITE "${doc}/lintian-overrides" "${overrides}")
  if(ZV_PACKAGE_BUILD)
    install(FILES "${doc}/lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" RENAME ${product}
            COMPONENT ${product})
  endif()

  string(TOUPPER ${product} upper)
  # Synopsis, then the long description (not starting with the package's name).
  set(CPACK_DEBIAN_${upper}_DESCRIPTION "${ZV_SUMMARY_LOWER}\n${ZV_LONG_${product}}")
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${product})
  list(APPEND ZV_PACKAGE_COMMANDS
       COMMAND "${CMAKE_CPACK_COMMAND}" --config "${CMAKE_BINARY_DIR}/CPackConfig.cmake" -G DEB -B "${CMAKE_BINARY_DIR}/packages"
               -D "CPACK_COMPONENTS_ALL=${product}" -D "CPACK_PACKAGE_VERSION=${version}")
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${ZV_DESKTOP_OUTPUTS})

# Debian packages, one per product, each with its own version: `cmake --build <build> --target
# packages` writes <build>/packages/<product>_<version>_<arch>.deb. It runs scripts/build-packages.sh,
# which makes a build of its own with Debian's build flags (hardening) and the packages' layout,
# reproducibly (SOURCE_DATE_EPOCH, no build folder in the files), and checks them with lintian.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "Vemmo")
set(CPACK_PACKAGE_CONTACT "Vemmo <games@vemmo.games>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vemmo.games/")
include(CPack)
if(ZV_PACKAGE_BUILD)
  add_custom_target(debs ${ZV_PACKAGE_COMMANDS} COMMENT "Making the Debian packages" VERBATIM)
  add_dependencies(debs zolvane trevicle skarrow resources desktop_files)
else()
  add_custom_target(packages COMMAND "${CMAKE_SOURCE_DIR}/scripts/build-packages.sh" "${CMAKE_BINARY_DIR}/packages"
                    "${CMAKE_BINARY_DIR}/package-build" USES_TERMINAL VERBATIM)
endif()

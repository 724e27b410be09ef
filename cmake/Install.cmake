# Installation and Debian packages: each product installs as its own desktop game.
#
#   <prefix>/bin/<product>                                   the executable
#   <prefix>/share/<product>/                                its resource tree (found as ../share/<product>)
#   <prefix>/share/applications/<app id>.desktop             desktop entry
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/<app id>.png   icons from the product's logo
#   <prefix>/share/metainfo/<app id>.metainfo.xml            AppStream metadata
#
# Each product is an install component of its own, so `cmake --install --component zolvane`
# installs one product and the target `packages` makes one Debian package per product.

include(GNUInstallDirs)

# product | display name | game id_mode | version | application id | desktop categories | summary
# (the version is the product record's build version, which `<product> --version` prints)
set(ZV_PRODUCTS
  "zolvane|Zolvane|quorrel_pies|1.0|com.vemmo.zolvane|Game,LogicGame|Place pie slices into a ring of six slots"
  "trevicle|Trevicle|quorrel_dotGrid|1.0.1|com.vemmo.trevicle|Game,LogicGame|Drag square cells onto four small grids"
  "skarrow|Skarrow|skarrow_regular|1.0|com.vemmo.skarrow|Game,ActionGame|Fly a plane and shoot through the obstacles")
set(ZV_ICON_SIZES 32 48 64 128 256 512)
set(ZV_DESKTOP_DIR "${CMAKE_BINARY_DIR}/desktop")
set(ZV_DESKTOP_OUTPUTS "")
# The date of the current release, for the AppStream release entry.
set(ZV_RELEASE_DATE "2026-12-23")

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
  if(NOT TARGET ${product})
    continue()
  endif()

  install(TARGETS ${product} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${product})
  # The whole tree minus what only the other products use (their game package, their product
  # settings with its secrets, their splash and logo).
  set(excludes "")
  foreach(other ${ZV_PRODUCTS})
    string(REPLACE "|" ";" other_fields "${other}")
    list(GET other_fields 2 other_flavour)
    if(other_flavour STREQUAL flavour)
      continue()
    endif()
    string(REGEX REPLACE "_.*" "" other_game "${other_flavour}")
    string(REGEX REPLACE "_.*" "" game "${flavour}")
    if(NOT other_game STREQUAL game)
      list(APPEND excludes REGEX "/game_${other_game}(/|$)" EXCLUDE)
    endif()
    list(APPEND excludes REGEX "/config/game_${other_flavour}_config\\.json$" EXCLUDE
                         REGEX "/(splashscreen|logo)_${other_flavour}\\.png$" EXCLUDE)
  endforeach()
  install(DIRECTORY "${ZV_RESOURCE_DIR}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/${product}" COMPONENT ${product}
          ${excludes})

  # Icons: the logo on a rounded square of the menu's backdrop colour (its wordmark is white).
  set(logo_svg "${ZV_ASSETS_DIR}/art/shell/logo_${flavour}.svg")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${logo_svg}")
  file(READ "${logo_svg}" logo)
  string(REGEX REPLACE "<\\?xml[^>]*>" "" logo "${logo}")
  set(icon_svg "${ZV_DESKTOP_DIR}/icon_${flavour}.svg")
  file(CONFIGURE OUTPUT "${icon_svg}" CONTENT [=[<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <rect width="512" height="512" rx="96" fill="#1a1a1a"/>
  <g transform="translate(16 112) scale(0.8)">@logo@</g>
</svg>
]=] @ONLY)
  if(COMMAND zv_render_svg)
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
  configure_file("${CMAKE_SOURCE_DIR}/assets/desktop/product.desktop.in" "${ZV_DESKTOP_DIR}/${app_id}.desktop" @ONLY)
  configure_file("${CMAKE_SOURCE_DIR}/assets/desktop/product.metainfo.xml.in"
                 "${ZV_DESKTOP_DIR}/${app_id}.metainfo.xml" @ONLY)
  install(FILES "${ZV_DESKTOP_DIR}/${app_id}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
          COMPONENT ${product})
  install(FILES "${ZV_DESKTOP_DIR}/${app_id}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
          COMPONENT ${product})
  list(APPEND ZV_PACKAGE_COMMANDS
       COMMAND "${CMAKE_CPACK_COMMAND}" --config "${CMAKE_BINARY_DIR}/CPackConfig.cmake" -G DEB -B "${CMAKE_BINARY_DIR}/packages"
               -D "CPACK_COMPONENTS_ALL=${product}" -D "CPACK_PACKAGE_VERSION=${version}"
               -D "CPACK_DEBIAN_PACKAGE_DESCRIPTION=${display_name}: ${summary}")
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${ZV_DESKTOP_OUTPUTS})

# Debian packages, one per product, each with its own version: `cmake --build <build> --target
# packages` writes build/packages/<product>_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "Vemmo")
set(CPACK_PACKAGE_CONTACT "Vemmo <games@vemmo.games>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
foreach(product zolvane trevicle skarrow)
  string(TOUPPER ${product} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${product})
endforeach()
include(CPack)
add_custom_target(packages ${ZV_PACKAGE_COMMANDS} COMMENT "Making the Debian packages" VERBATIM)
add_dependencies(packages zolvane trevicle skarrow resources desktop_files)

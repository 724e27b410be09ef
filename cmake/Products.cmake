# The products and what each one ships of the resource tree, read by the desktop install
# (cmake/Install.cmake) and the browser build (cmake/Web.cmake) alike, so that a page holds
# exactly what an installed product holds.

# product | display name | game id_mode | version | application id | desktop categories | summary
# (the version is the product record's build version, which `<product> --version` prints)
set(ZV_PRODUCTS
  "zolvane|Zolvane|quorrel_pies|1.0|com.vemmo.zolvane|Game,LogicGame|Place pie slices into a ring of six slots"
  "trevicle|Trevicle|quorrel_dotGrid|1.0.1|com.vemmo.trevicle|Game,LogicGame|Drag square cells onto four small grids"
  "skarrow|Skarrow|skarrow_regular|1.0|com.vemmo.skarrow|Game,ActionGame|Fly a plane and shoot through the obstacles")

# Regular expressions (matched against a path in the resource tree, which starts with "/") of
# the files only the other products use: their game package, their product settings (with
# their secrets), their splash, logo and window icon.
function(zv_foreign_resources flavour out)
  set(patterns "")
  string(REGEX REPLACE "_.*" "" game "${flavour}")
  foreach(other ${ZV_PRODUCTS})
    string(REPLACE "|" ";" other_fields "${other}")
    list(GET other_fields 2 other_flavour)
    if(other_flavour STREQUAL flavour)
      continue()
    endif()
    string(REGEX REPLACE "_.*" "" other_game "${other_flavour}")
    if(NOT other_game STREQUAL game)
      list(APPEND patterns "/game_${other_game}(/|$)")
    endif()
    list(APPEND patterns "/config/game_${other_flavour}_config\\.json$"
         "/(splashscreen|logo|icon)_${other_flavour}\\.png$")
  endforeach()
  set(${out} "${patterns}" PARENT_SCOPE)
endfunction()

# Writes the product's icon picture to `path`: its logo on a rounded square of the menu's
# backdrop colour (the wordmark is white). The desktop icons, the window's icon and the page's
# icons are rendered from it.
function(zv_write_icon_svg flavour path)
  set(logo_svg "${ZV_ASSETS_DIR}/art/shell/logo_${flavour}.svg")
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${logo_svg}")
  file(READ "${logo_svg}" logo)
  string(REGEX REPLACE "<\\?xml[^>]*>" "" logo "${logo}")
  file(CONFIGURE OUTPUT "${path}" CONTENT [=[<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
  <rect width="512" height="512" rx="96" fill="#1a1a1a"/>
  <g transform="translate(16 112) scale(0.8)">@logo@</g>
</svg>
]=] @ONLY)
endfunction()

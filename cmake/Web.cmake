# The browser build (emscripten; scripts/build-web.sh configures it): C++ exceptions caught as on
# the desktop, and each product linked to <product>.js + .wasm + .data (its own resource tree,
# preloaded at /resources). The page around it is web/page.html; scripts/build-web.sh names the
# files by their contents and compresses them (web/package.py).

# WebAssembly's own exceptions (every engine this build is tested on has them): no JavaScript
# trampoline around each call that may throw, and a smaller, faster module.
option(ZV_WEB_WASM_EXCEPTIONS "Browser build: WebAssembly exceptions instead of JavaScript-emulated ones" ON)
if(ZV_WEB_WASM_EXCEPTIONS)
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
else()
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
endif()
# Size first in a release: the page is downloaded on a phone's network (bench/web/load.mjs
# measures the download; bench/web/browser_frames.mjs the frames, against -O3 with ZV_WEB_OPT=-O3).
set(ZV_WEB_OPT "-Oz" CACHE STRING "Browser build: optimisation level of a release")
# The link's level: -Oz there also picks emscripten's smallest C library, whose memcpy and
# memset move one byte at a time (a tenth of the start-up went into them: the pictures' pixel
# buffers are cleared and copied); -Os links the ordinary ones for 5 kB of brotli more.
set(ZV_WEB_LINK_OPT "-Os" CACHE STRING "Browser build: optimisation level of a release's link")
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND ZV_WEB_OPT)
  add_compile_options(${ZV_WEB_OPT})
  add_link_options(${ZV_WEB_LINK_OPT})
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The pages' resources, smaller with the same pixels and texts: every PNG recompressed losslessly
# (optipng), and the fonts cut to the characters the games' texts can hold (fontTools): Latin,
# Latin-1 and Latin Extended-A, general punctuation, the euro and trade mark signs, arrows and
# a few mathematical signs.
set(ZV_WEB_FONT_CHARACTERS "U+0000-017F,U+2000-206F,U+20AC,U+2122,U+2190-2193,U+2212,U+2264,U+2265,U+FFFD"
    CACHE STRING "Browser build: the code points the pages' fonts keep")
option(ZV_WEB_OPTIMISE_RESOURCES "Browser build: lossless PNG recompression and font subsets" ON)
set(ZV_WEB_STAGE_OPTIONS "")
if(ZV_WEB_OPTIMISE_RESOURCES)
  set(ZV_WEB_STAGE_OPTIONS --optimise-png --subset-fonts "${ZV_WEB_FONT_CHARACTERS}")
endif()

function(zv_web_product target)
  set(flavour "")
  foreach(entry ${ZV_PRODUCTS})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    if(name STREQUAL target)
      list(GET fields 2 flavour)
    endif()
  endforeach()
  if(NOT flavour)
    message(FATAL_ERROR "zv_web_product: ${target} is not a product")
  endif()

  # The desktop install's selection of resources (cmake/Products.cmake).
  zv_foreign_resources(${flavour} foreign)
  set(excludes "")
  foreach(pattern ${foreign})
    list(APPEND excludes --exclude "${pattern}")
  endforeach()

  set(web_dir "${CMAKE_BINARY_DIR}/web-resources")
  set(stage "${web_dir}/${target}")
  set(links "${web_dir}/${target}.links.js")
  # The daily puzzles' pictures (most of a puzzle product's bytes) come after the program has
  # started: web/package.py packs them into <product>-later.<hash>.data, which the page adds to
  # the tree while the first screen shows; what shows them waits until they are there.
  add_custom_command(
    OUTPUT "${links}"
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_SOURCE_DIR}/web/stage_resources.py" "${ZV_RESOURCE_DIR}" "${stage}"
            "${links}" ${excludes} ${ZV_WEB_STAGE_OPTIONS}
            --later-out "${stage}-later" --later "^/game_[A-Za-z]+/images/dailypuzzles(Pies)?/"
    DEPENDS "${CMAKE_SOURCE_DIR}/web/stage_resources.py" ${ZV_ASSET_OUTPUTS}
    COMMENT "Staging the resources of ${target}'s page"
    VERBATIM)

  # The page's icons: the desktop icon's picture (the logo on a rounded square of the menu's
  # backdrop), at the sizes a manifest and a home screen ask for.
  set(logo_svg "${ZV_ASSETS_DIR}/art/shell/logo_${flavour}.svg")
  set(icon_svg "${web_dir}/icon_${flavour}.svg")
  zv_write_icon_svg(${flavour} "${icon_svg}")
  set(icons "")
  foreach(size 180 192 512)
    set(icon "${web_dir}/${target}-icon-${size}.png")
    add_custom_command(
      OUTPUT "${icon}"
      COMMAND ${CMAKE_COMMAND} -E env "FONTCONFIG_FILE=${ZV_FONTCONFIG_FILE}"
              ${ZV_RSVG_CONVERT} -w ${size} -h ${size} -o "${icon}.tmp" "${icon_svg}"
      COMMAND ${CMAKE_COMMAND} -E rename "${icon}.tmp" "${icon}"
      DEPENDS "${icon_svg}" "${ZV_FONTCONFIG_FILE}" ${ZV_FONT_FILES}
      COMMENT "Rendering ${target}'s page icon ${size}x${size}"
      VERBATIM)
    list(APPEND icons "${icon}")
  endforeach()
  # The logo the loading screen shows.
  set(page_logo "${web_dir}/${target}-logo.png")
  add_custom_command(
    OUTPUT "${page_logo}"
    COMMAND ${CMAKE_COMMAND} -E env "FONTCONFIG_FILE=${ZV_FONTCONFIG_FILE}"
            ${ZV_RSVG_CONVERT} -w 480 -o "${page_logo}.tmp" "${logo_svg}"
    COMMAND ${CMAKE_COMMAND} -E rename "${page_logo}.tmp" "${page_logo}"
    DEPENDS "${logo_svg}" "${ZV_FONTCONFIG_FILE}" ${ZV_FONT_FILES}
    COMMENT "Rendering ${target}'s loading-screen logo"
    VERBATIM)
  add_custom_target(${target}_web_resources DEPENDS "${links}" ${icons} "${page_logo}")
  if(TARGET resources)
    add_dependencies(${target}_web_resources resources)
  endif()
  add_dependencies(${target} ${target}_web_resources)

  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${stage}@/resources"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--pre-js ${links}"
    -lidbfs.js
    -sFORCE_FILESYSTEM=1
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web
    # WebGL extensions are enabled only when asked for: SDL's GLES 2 renderer uses none of them
    # (WebGL 1 itself has all it draws with), and enabling every one the browser offers took a
    # tenth of the program's start-up.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    # SDL's audio backend resumes the browser's audio context through the functions listed
    # there (a file: their names begin with '$', which the build tools would expand).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json")
  # The link packs the staged tree: a changed resource links the product again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js "${links}")
endfunction()

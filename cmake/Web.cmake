# The browser build (emscripten; scripts/build-web.sh configures it): C++ exceptions caught as on
# the desktop, and each product linked to <product>.js + .wasm + .data (the resource tree,
# preloaded at /resources). The page around it is web/page.html.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

function(zv_web_product target)
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${ZV_RESOURCE_DIR}@/resources"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    -lidbfs.js
    -sFORCE_FILESYSTEM=1
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web
    # SDL's audio backend resumes the browser's audio context through the functions listed
    # there (a file: their names begin with '$', which the build tools would expand).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json")
  # The link packs the resource tree: a changed resource links the product again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js ${ZV_ASSET_OUTPUTS})
endfunction()

# The browser build: the game compiled to WebAssembly by Emscripten, with the libraries that
# tools/web/build-libs.sh built. `make web` configures it; the page lands in GEMTAP_WEB_DIST.
set(GEMTAP_WEB_DIST "${CMAKE_BINARY_DIR}/dist" CACHE PATH "Folder of the finished page")
set(GEMTAP_WEB_DATA "${CMAKE_BINARY_DIR}/data" CACHE PATH
  "Folder of the files preloaded into the page (assets/ and fonts/, made by make web)")

# Its libc++ has only <experimental/coroutine>: the standard header comes from here.
target_include_directories(gemtap_platform SYSTEM BEFORE PUBLIC
  ${CMAKE_SOURCE_DIR}/src/platform/web/shim)
# The page's own parts of the platform: browser storage and the tab's visibility.
gemtap_sources(WEB_SRC platform/web)
target_sources(gemtap_sdl PRIVATE ${WEB_SRC})

# Scene files catch bad values as exceptions.
foreach(t gemtap_platform gemtap_sdl gemtap_game gemtap_app gemtap)
  target_compile_options(${t} PRIVATE -fexceptions)
endforeach()

set_target_properties(gemtap PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${GEMTAP_WEB_DIST})
target_link_options(gemtap PRIVATE
  -fexceptions
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  # SDL's audio resumes the browser's audio context on the first touch through the
  # functions this file names; without them that first touch throws and taps look dead.
  # (A file, since the names start with '$', which the build tools' shells would eat.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json
  -sEXPORTED_RUNTIME_METHODS=[\"FS\",\"ccall\"]
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  # The fonts go where the desktop finds them too.
  "SHELL:--preload-file ${GEMTAP_WEB_DATA}/assets@/assets"
  "SHELL:--preload-file ${GEMTAP_WEB_DATA}/fonts@/usr/share/fonts/truetype/dejavu")
set_property(TARGET gemtap APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js
  ${GEMTAP_WEB_DATA}/stamp)

# The page around the program.
add_custom_command(TARGET gemtap POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${GEMTAP_WEB_DIST}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/sprites/game/gem_red.svg
    ${GEMTAP_WEB_DIST}/icon.svg)

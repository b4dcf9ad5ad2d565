# The browser build, taken in by the root CMakeLists.txt under emcmake
# (`make web`). The same C++ built to WebAssembly: the console's model,
# tune and pixels layers with the page's devices (console/web), both
# programs as pages (web/CMakeLists.txt), and the pure tests under node.
#
# Exceptions are JavaScript's (-fexceptions), which Asyncify works with.
# What runs under node (screen-image, which builds the board's picture, and
# the tests) sees the real file system; the pages set their own options.
find_program(HAIRYLARK_NODE NAMES node nodejs REQUIRED)
# emcmake's emulator asks node for options that node 20 refuses.
set(CMAKE_CROSSCOMPILING_EMULATOR ${HAIRYLARK_NODE})
# Link-time optimisation leaves out what a page's program never reaches
# (a tenth of the modules' size).
add_compile_options(-fexceptions -flto)
# A page's program waits on keys and the clock, not on its own speed; what
# it costs a user is the download. So Release optimises for size, which
# keeps each program's modules within 80 KB gzipped (bench/README.md).
string(REPLACE "-O3" "-Os" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
string(REPLACE "-O3" "-Os" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
add_link_options(-fexceptions -flto -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
                 -sALLOW_MEMORY_GROWTH=1)

add_subdirectory(console)
add_subdirectory(show)
add_subdirectory(board)
# Only what the pages and the tests need of the tools: screen-image.
add_subdirectory(tools EXCLUDE_FROM_ALL)
# The pages go to build-web/web/ (web/CMakeLists.txt); the build of them beside it.
add_subdirectory(web ${CMAKE_BINARY_DIR}/web-build)

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests/web)
endif()

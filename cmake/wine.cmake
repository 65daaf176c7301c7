# Running Windows programs of this build under Wine: CTest starts every test
# program through wine-run.sh, in a prefix inside the build folder.
set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix for tests")
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh CACHE FILEPATH
    "Runs a Windows program under Wine" FORCE)

# add_wine_gtest(name SOURCES ... LIBS ...): a GoogleTest program that CTest
# runs under Wine in the Chinese locale, as one entry: every entry pays a
# Wine start, and GoogleTest still reports each case in the output.
function(add_wine_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE project_options gtest_main ${ARG_LIBS})
  add_wine_gtest_run(${name} ${name} LC_ALL=zh_CN.UTF-8)
endfunction()

# add_wine_gtest_run(program run NAME=value...): one more run of a test
# program, under another name and environment.
function(add_wine_gtest_run program run)
  add_test(NAME ${run} COMMAND ${program})
  set_tests_properties(${run} PROPERTIES ENVIRONMENT "${ARGN}" TIMEOUT 300)
endfunction()

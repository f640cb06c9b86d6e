# orvik_library(NAME SOURCES... [LIBS ...]): one subsystem's static library.
function(orvik_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# orvik_test(NAME SOURCES... LIBS ...): a GoogleTest program registered with CTest.
# Tests run in their own scratch directory, so programs that work in the
# current directory never touch the source tree.
function(orvik_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} orvik_testsupport GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                       PROPERTIES TIMEOUT ${A_TIMEOUT}
                       ENVIRONMENT "ORVIK_BIN=${CMAKE_BINARY_DIR}/bin")
endfunction()

# orvik_programs(TARGET): TARGET builds every program that lands in bin/,
# found among the executables of the whole tree, and none of the tests.
function(orvik_programs target)
  add_custom_target(${target})
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      get_target_property(out ${t} RUNTIME_OUTPUT_DIRECTORY)
      if(type STREQUAL "EXECUTABLE" AND out STREQUAL CMAKE_RUNTIME_OUTPUT_DIRECTORY)
        add_dependencies(${target} ${t})
      endif()
    endforeach()
  endwhile()
endfunction()

# orvik_fuzz(NAME SOURCES... LIBS ... CORPUS DIR): a fuzz target over the
# entry LLVMFuzzerTestOneInput.  Every build makes NAME_replay, which runs
# the entry once over each file of the corpus (a CTest entry, so CI replays
# every corpus); a build with ORVIK_FUZZ=ON (clang) also makes NAME, the
# fuzzer itself (scripts/fuzz.sh runs it).
function(orvik_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_replay ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/fuzz_replay.cpp)
  target_link_libraries(${name}_replay PRIVATE ${A_LIBS})
  set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name}_corpus COMMAND ${name}_replay ${A_CORPUS})
  set_tests_properties(${name}_corpus PROPERTIES TIMEOUT 300)
  if(ORVIK_FUZZ)
    add_executable(${name} ${A_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    set_property(GLOBAL APPEND PROPERTY ORVIK_FUZZ_TARGETS "${name} ${A_CORPUS}")
    if(NOT TARGET fuzz_targets)
      add_custom_target(fuzz_targets)
    endif()
    add_dependencies(fuzz_targets ${name})
  endif()
endfunction()

# The list scripts/fuzz.sh reads: one "NAME CORPUS" line per fuzz target.
function(orvik_fuzz_list)
  if(ORVIK_FUZZ)
    get_property(targets GLOBAL PROPERTY ORVIK_FUZZ_TARGETS)
    list(JOIN targets "\n" text)
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/targets.txt "${text}\n")
  endif()
endfunction()

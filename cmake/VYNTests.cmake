# vyn_add_test(<name> SOURCES <files...> [INTERNAL] [HOST_ONLY] [CONCURRENT] [OWN_MAIN]
#              [LIBS <targets...>] [LABELS <labels...>])
#   INTERNAL:   link the library's objects statically, to reach internal functions.
#   HOST_ONLY:  needs a part of this machine (Mesa, the JVM, ...): skipped in the arm64 leg.
#   CONCURRENT: also run in the ThreadSanitizer leg.
#   OWN_MAIN:   the test provides main() (otherwise gtest_main).
# A leg that runs only a subset still defines the other programs (so callers may set their
# properties) but neither builds nor registers them.
# One precompiled header of GoogleTest and the standard headers, reused by every test program:
# most of a test's compile time is otherwise spent parsing the same headers again.
if(NOT TARGET vyn_test_pch)
  add_executable(vyn_test_pch EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/tests/support/test_pch.cpp)
  target_link_libraries(vyn_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_compile_options(vyn_test_pch PRIVATE ${VYN_WARNINGS})
  target_precompile_headers(vyn_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <algorithm> <atomic> <chrono> <cstdint> <cstdio> <cstdlib>
    <cstring> <functional> <map> <memory> <mutex> <set> <string> <thread> <vector>)
endif()

function(vyn_add_test name)
  cmake_parse_arguments(T "INTERNAL;HOST_ONLY;CONCURRENT;OWN_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  set(skip OFF)
  if(VYN_FUZZ OR (VYN_TESTS_CONCURRENT_ONLY AND NOT T_CONCURRENT) OR
     (VYN_TESTS_PORTABLE_ONLY AND T_HOST_ONLY))
    set(skip ON)
  endif()
  if(skip)
    add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
  else()
    add_executable(${name} ${T_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${VYN_WARNINGS})
  target_precompile_headers(${name} REUSE_FROM vyn_test_pch)
  if(T_INTERNAL)
    target_link_libraries(${name} PRIVATE vyn_internal)
  else()
    target_link_libraries(${name} PRIVATE VYN3)
  endif()
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
  endif()
  target_link_libraries(${name} PRIVATE vyn_standin_headers ${T_LIBS})
  if(NOT VYN_NO_UNDEFINED)
    # Work-in-progress trees may leave library symbols unresolved until their code lands.
    target_link_options(${name} PRIVATE -Wl,--allow-shlib-undefined)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(skip)
    return()
  endif()
  set(labels ${T_LABELS})
  if(T_HOST_ONLY)
    list(APPEND labels host-only)
  endif()
  if(T_CONCURRENT)
    list(APPEND labels concurrent)
  endif()
  if(NOT labels)
    set(labels portable)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()

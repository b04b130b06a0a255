# vyn_add_test(<name> SOURCES <files...> [INTERNAL] [HOST_ONLY] [CONCURRENT] [OWN_MAIN]
#              [LIBS <targets...>] [LABELS <labels...>])
#   INTERNAL:   link the library's objects statically, to reach internal functions.
#   HOST_ONLY:  needs a part of this machine (Mesa, the JVM, ...): skipped in the arm64 leg.
#   CONCURRENT: also run in the ThreadSanitizer leg.
#   OWN_MAIN:   the test provides main() (otherwise gtest_main).
function(vyn_add_test name)
  cmake_parse_arguments(T "INTERNAL;HOST_ONLY;CONCURRENT;OWN_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${VYN_WARNINGS})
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
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set(labels ${T_LABELS})
  if(T_HOST_ONLY)
    list(APPEND labels host-only)
  endif()
  if(T_CONCURRENT)
    list(APPEND labels concurrent)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()

# vyn_add_fuzzer(<name> SOURCES <files...> [SECONDS n] [RUNS n])
# A libFuzzer target over the library's objects (built with clang and
# -DVYN_SANITIZE=address,undefined,fuzzer-no-link -DVYN_FUZZ=ON). CTest runs each with a fixed
# seed for at most RUNS inputs and SECONDS seconds, label "fuzz"; a crash fails the run and
# leaves the input in the build tree. The fixed seed keeps runs close to one sequence (not
# exactly: inputs also follow traced comparison values), so CI mostly repeats what was run.
function(vyn_add_fuzzer name)
  if(NOT VYN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SECONDS;RUNS" "SOURCES" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  if(NOT F_RUNS)
    set(F_RUNS 150000)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE vyn_internal)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name} COMMAND ${name} -seed=1 -runs=${F_RUNS} -max_total_time=${F_SECONDS} -timeout=10
           -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpus})
  # The longest-running start first, so that two cores do not end on one long target.
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600 COST ${F_SECONDS})
endfunction()

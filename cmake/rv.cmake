# Shared build helpers.

# build/package/ holds every deliverable under its Windows file name, as the setup media does.
set(RV_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${RV_PACKAGE_DIR})

# rv_deliverable(target "RV442dr.dll"): copy the built file into build/package/ under its name.
# The target `deliverables` builds them all and nothing else (the main job's build).
if(NOT TARGET deliverables)
  add_custom_target(deliverables)
endif()
function(rv_deliverable target winname)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${RV_PACKAGE_DIR}/${winname}
    VERBATIM)
  set_property(TARGET ${target} PROPERTY RV_WINDOWS_NAME ${winname})
  add_dependencies(deliverables ${target})
endfunction()

# rv_test(name SOURCES a.cpp b.cpp LIBS x y [SHARDS n]): one GoogleTest executable and one CTest
# entry. A long suite gives SHARDS: n entries name.0 .. name.<n-1> each run every n-th test of
# the program, so ctest spreads the suite over the cores; they are started before the rest.
function(rv_test name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set(env "RV_BUILD_DIR=${CMAKE_BINARY_DIR};RV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(NOT T_SHARDS OR T_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
    return()
  endif()
  math(EXPR last "${T_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}.${shard} COMMAND ${name})
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${shard}"
      COST 100 TIMEOUT 600)
  endforeach()
endfunction()

# rv_fuzzer(name SOURCES ... LIBS ...): a libFuzzer target, built only in a clang tree with
# RV_BUILD_FUZZ (the sanitizer tree of scripts/build.sh), where it joins the fuzz_all target.
if(RV_BUILD_FUZZ AND NOT TARGET fuzz_all)
  add_custom_target(fuzz_all)
endif()
function(rv_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(fuzz_all ${name})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake OPTIONAL)

# Adds every sub-folder of the calling folder that has a CMakeLists.txt, in name order, so a
# new module needs no edit of its parent.
macro(rv_add_subdirectories)
  file(GLOB _rv_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _rv_children)
  foreach(_rv_child ${_rv_children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_rv_child}/CMakeLists.txt)
      add_subdirectory(${_rv_child})
    endif()
  endforeach()
endmacro()

# One static library per layer; every .cpp below the layer's folder belongs to it.
# The layer below is its only public dependency, so a call into a higher layer leaves the lower
# layer's test program unlinked. Each layer has an include root of its own (a folder in the build tree
# holding a link to the layer's folder) and passes it on to the layers above, so a source sees only its
# own layer and those below: an include of a higher layer names a missing file.
# kelvra_check_includes catches the rest before the layer builds; ALLOWED_INCLUDES lists the exceptions
# to that check, as file:header.
function(kelvra_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS;ALLOWED_INCLUDES" ${ARGN})
  get_filename_component(layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(include_root ${PROJECT_BINARY_DIR}/layer-include/${layer})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${layer} SYMBOLIC)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A layer that has no code yet still takes its place in the chain.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  else()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  endif()
  kelvra_check_includes(${layer} TARGETS ${name} ALLOWED ${ARG_ALLOWED_INCLUDES})
endfunction()

# Runs cmake/CheckLayerIncludes.cmake over the layer's folder whenever a file in it changes; the targets
# build only after it passes.
function(kelvra_check_includes layer)
  cmake_parse_arguments(ARG "" "" "TARGETS;ALLOWED" ${ARGN})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  string(REPLACE ";" "|" allowed "${ARG_ALLOWED}")
  set(script ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${layer}_includes.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DDIR=${CMAKE_CURRENT_SOURCE_DIR} -DROOT=${PROJECT_SOURCE_DIR}
            -DALLOWED=${allowed} -DSTAMP=${stamp} -P ${script}
    DEPENDS ${files} ${script} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Checking the includes of ${layer}/"
    VERBATIM)
  add_custom_target(${layer}_includes DEPENDS ${stamp})
  foreach(target IN LISTS ARG_TARGETS)
    add_dependencies(${target} ${layer}_includes)
  endforeach()
endfunction()

# A test program per source layer: every .cpp below tests/<layer>/ .
function(kelvra_tests name dir)
  cmake_parse_arguments(ARG "" "SERIAL" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/HeadlessDefaults.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE KELVRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(ARG_SERIAL)
    # Tests matching the SERIAL filter run alone: they start servers that a loaded machine starves.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${ARG_SERIAL}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${ARG_SERIAL}" PROPERTIES RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

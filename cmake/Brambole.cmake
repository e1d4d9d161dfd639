# Ninja runs the automatic moc step again only when a file it already knows changes, so a header
# or test source added later (picked up by the globs here) would go without moc and fail to link.
# When a target's file list differs from the last configure, its moc step is made to run again.
function(brambole_rerun_autogen_on_new_files target files)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.txt")
  string(JOIN "\n" now ${files})
  set(before "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" before)
  endif()
  if(NOT before STREQUAL now)
    file(WRITE "${list_file}" "${now}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# One static library per layer, made of every source file in the layer's folder.
function(brambole_layer name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER srcs EXCLUDE REGEX "/\\.")
  set(has_code FALSE)
  foreach(s IN LISTS srcs)
    if(s MATCHES "\\.(cpp|c)$")
      set(has_code TRUE)
    endif()
  endforeach()
  if(NOT has_code)
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_layer.cpp")
    file(WRITE "${stub}" "// The ${name} layer has no code yet.\n")
    list(APPEND srcs "${stub}")
  endif()
  add_library(brambole_${name} STATIC ${srcs})
  target_include_directories(brambole_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  brambole_rerun_autogen_on_new_files(brambole_${name} "${srcs}")
endfunction()

# One GoogleTest executable per layer, made of every source file in tests/<layer>.
# QT selects the test main that creates a QApplication on the offscreen platform.
# SESSION_BUS: the tests put stand-in services (notification daemon, file manager) on the one
# session bus of the run, or call those services; such tests never run beside each other.
# NAME, SOURCES and FILTER make a program of some of the layer's test files (NAME instead of the
# layer's in the program's name), running only the tests that FILTER (a GoogleTest filter) names.
function(brambole_layer_tests layer)
  cmake_parse_arguments(T "QT;SESSION_BUS" "NAME;FILTER" "LIBS;SOURCES" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${layer}")
  if(T_SOURCES)
    list(TRANSFORM T_SOURCES PREPEND "${dir}/" OUTPUT_VARIABLE srcs)
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    list(FILTER srcs EXCLUDE REGEX "/\\.")
  endif()
  if(NOT srcs)
    return()
  endif()
  if(NOT T_NAME)
    set(T_NAME ${layer})
  endif()
  set(exe test_${T_NAME})
  add_executable(${exe} ${srcs})
  brambole_rerun_autogen_on_new_files(${exe} "${srcs}")
  if(T_QT)
    target_link_libraries(${exe} PRIVATE brambole_test_main_qt)
  else()
    target_link_libraries(${exe} PRIVATE brambole_test_main)
  endif()
  target_link_libraries(${exe} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_compile_definitions(${exe} PRIVATE
      BRAMBOLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      BRAMBOLE_BINARY_DIR="${PROJECT_BINARY_DIR}"
      BRAMBOLE_FIXTURE_SCRIPTS="${PROJECT_SOURCE_DIR}/tests/fixtures"
      BRAMBOLE_REFERENCE_7Z="${BRAMBOLE_REFERENCE_7Z}"
      BRAMBOLE_SHARED_FIXTURES="${BRAMBOLE_SHARED_FIXTURES}")
  set(lock)
  if(T_SESSION_BUS)
    set(lock RESOURCE_LOCK session_bus)
  endif()
  set(filter)
  if(T_FILTER)
    set(filter TEST_FILTER "${T_FILTER}")
  endif()
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
                       PROPERTIES LABELS ${layer} TIMEOUT 600 ${lock})
endfunction()

# tesmira_library(<target> <folder> [DEPS ...])
# One static library per source folder; every .cpp/.h under it belongs to it, so
# adding a file needs no edit here. A folder with no sources yet is an interface
# library that only carries its dependencies.
function(tesmira_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp"
       "${CMAKE_SOURCE_DIR}/src/${folder}/*.h"
       "${CMAKE_SOURCE_DIR}/src/${folder}/*.qrc")
  # Programs and build tools (tools/) are targets of their own.
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$|/tools/")
  set(_has_cpp OFF)
  foreach(f IN LISTS _src)
    if(f MATCHES "\\.cpp$")
      set(_has_cpp ON)
    endif()
  endforeach()
  if(_has_cpp)
    add_library(${target} STATIC ${_src})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tesmira_test(<name> <folder> [DEPS ...])
# One GoogleTest program per test folder, run under the offscreen platform.
function(tesmira_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE tesmira_testsupport ${ARG_DEPS})
  # One variable only: the discovery script splices a list into
  # set_tests_properties, where every entry after the first would be read as a
  # property name. The folders come from compile definitions of the test support,
  # the sanitizer options from the test entry point.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# tesmira_benchmark(<name> <file> [DEPS ...])
function(tesmira_benchmark name file)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${file})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_DEPS})
endfunction()

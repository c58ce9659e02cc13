# Every source folder is one static library named kestavo_<folder>, built from the
# *.cpp files in it; the *_test.cpp files beside them form one test program per folder.
# Globbing keeps adding a unit to a one-file change. A file whose name ends in _posix or
# _win32 (before .cpp or _test.cpp) belongs to that system's build only.
function(kestavo_unit name)
  cmake_parse_arguments(U "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix(_test)?\\.cpp$")
    list(FILTER tests EXCLUDE REGEX "_posix(_test)?\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32(_test)?\\.cpp$")
    list(FILTER tests EXCLUDE REGEX "_win32(_test)?\\.cpp$")
  endif()
  if(NOT sources)
    # A folder whose units are all headers so far.
    add_library(kestavo_${name} INTERFACE)
    target_include_directories(kestavo_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(kestavo_${name} INTERFACE ${U_DEPS})
  else()
    add_library(kestavo_${name} STATIC ${sources})
    target_include_directories(kestavo_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(kestavo_${name} PUBLIC ${U_DEPS})
    set_target_properties(kestavo_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  if(KESTAVO_BUILD_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE kestavo_${name} ${U_TEST_DEPS} GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name}_tests PRIVATE
      KESTAVO_SOURCE_DIR="${KESTAVO_TEST_PATH_PREFIX}${CMAKE_SOURCE_DIR}"
      KESTAVO_BINARY_DIR="${KESTAVO_TEST_PATH_PREFIX}${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name}_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()

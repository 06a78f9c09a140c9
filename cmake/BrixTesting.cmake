# Test registration helpers.
#
# brix_add_gtest_folder(NAME LIBS ...): every *.cpp in the folder becomes part of one GoogleTest
#   executable; each TEST is its own ctest entry.
# brix_add_qtests(LIBS ...): every tst_*.cpp in the folder becomes one Qt Test executable run
#   headless on the offscreen platform.
find_package(GTest REQUIRED)
include(GoogleTest)

set(BRIX_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${BRIX_TEST_RUNTIME_DIR})
file(CHMOD ${BRIX_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(brix_add_gtest_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main brix_options)
  target_compile_definitions(${name} PRIVATE
    BRIX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    BRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BRIX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

function(brix_add_qtests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${sources})
    get_filename_component(base ${src} NAME_WE)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(name ${folder}_${base})
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test brix_options)
    # Helpers every window test shares (QuietPlatform.h).
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
      BRIX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
      BRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      BRIX_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_test(NAME ${name} COMMAND ${name} -platform offscreen)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${BRIX_TEST_RUNTIME_DIR}")
  endforeach()
endfunction()

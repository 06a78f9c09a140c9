# Test registration helpers.
#
# brix_add_gtest_folder(NAME LIBS ...): every *.cpp in the folder becomes part of one GoogleTest
#   executable; each TEST is its own ctest entry.
# brix_add_qtests(LIBS ...): every tst_*.cpp in the folder becomes one Qt Test executable run
#   headless on the offscreen platform.
# brix_add_xcb_qtests(LIBS ...): the same for every xcb_*.cpp, run on X under Xvfb (below).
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

# One Qt Test executable from src, linked with libs, registered as test name with the command.
function(_brix_qtest_executable name src libs)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${libs} Qt6::Test brix_options)
  # Helpers every window test shares (QuietPlatform.h).
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    BRIX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    BRIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BRIX_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

function(brix_add_qtests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(src ${sources})
    get_filename_component(base ${src} NAME_WE)
    set(name ${folder}_${base})
    _brix_qtest_executable(${name} ${src} "${ARG_LIBS}")
    add_test(NAME ${name} COMMAND ${name} -platform offscreen)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${BRIX_TEST_RUNTIME_DIR}")
  endforeach()
endfunction()

# brix_add_xcb_qtests(LIBS ...): every xcb_*.cpp in the folder becomes one Qt Test executable run
#   on the X platform inside a virtual X server of its own. Keyboard focus and window activation
#   are only real there; the offscreen platform hands them out without the rules of a display.
function(brix_add_xcb_qtests)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/xcb_*.cpp)
  if(NOT sources)
    return()
  endif()
  find_program(BRIX_XVFB_RUN xvfb-run REQUIRED)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(src ${sources})
    get_filename_component(base ${src} NAME_WE)
    set(name ${folder}_${base})
    _brix_qtest_executable(${name} ${src} "${ARG_LIBS}")
    add_test(NAME ${name}
      COMMAND ${BRIX_XVFB_RUN} -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:${name}> -platform xcb)
    # xvfb-run -a picks the first free display number without locking it: one server at a time.
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 RESOURCE_LOCK brix_xvfb
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;XDG_RUNTIME_DIR=${BRIX_TEST_RUNTIME_DIR}")
  endforeach()
endfunction()

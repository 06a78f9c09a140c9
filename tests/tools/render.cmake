# The brixtool render test: runs the built brixtool on the render fixture project.
if(TARGET brixtool AND TARGET brix_platform)
  add_executable(tools_tst_render ${CMAKE_CURRENT_LIST_DIR}/tst_render.cpp)
  target_link_libraries(tools_tst_render PRIVATE Qt6::Gui Qt6::Test brix_options)
  target_compile_definitions(tools_tst_render PRIVATE
    BRIX_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    BRIXTOOL_PATH="$<TARGET_FILE:brixtool>")
  add_dependencies(tools_tst_render brixtool)
  add_test(NAME tools_tst_render COMMAND tools_tst_render -platform offscreen)
  set_tests_properties(tools_tst_render PROPERTIES TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${BRIX_TEST_RUNTIME_DIR}")
endif()

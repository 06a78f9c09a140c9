# The committed example project is what brix-examplegen makes today: a change to the generator
# (or to the model's save) that was not followed by a new run shows here.
if(TARGET brix-examplegen)
  add_test(NAME tools_examplegen_current
    COMMAND ${CMAKE_COMMAND} -DGENERATOR=$<TARGET_FILE:brix-examplegen>
            -DEXAMPLE=${PROJECT_SOURCE_DIR}/examples/Sampler
            -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/examplegen-output
            -P ${CMAKE_CURRENT_LIST_DIR}/scripts/CompareExample.cmake)
  set_tests_properties(tools_examplegen_current PROPERTIES TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${BRIX_TEST_RUNTIME_DIR}")
endif()

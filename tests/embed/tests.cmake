# The in-process tests are compared with the programs' own runs on the same
# series: quorvantelis-prepare, quorvantelis, quorvantelis-pairs and
# quorvantelis-plot.
foreach(test granger_test)
  add_dependencies(${test} quorvantelis-prepare quorvantelis-pairs quorvantelis-plot
                   quorvantelis-table)
  target_compile_definitions(${test} PRIVATE
    QUORVANTELIS_PREPARE_EXE="$<TARGET_FILE:quorvantelis-prepare>"
    QUORVANTELIS_PAIRS_EXE="$<TARGET_FILE:quorvantelis-pairs>"
    QUORVANTELIS_PLOT_EXE="$<TARGET_FILE:quorvantelis-plot>"
    QUORVANTELIS_TABLE_EXE="$<TARGET_FILE:quorvantelis-table>")
endforeach()

# The Python module's tests, with Debian's python3 and pytest, the module
# imported from the build.
if(TARGET quorvantelis_python)
  add_test(NAME python_module
           COMMAND ${QUORVANTELIS_PYTHON_EXECUTABLE} -m pytest -q -p no:cacheprovider
                   ${PROJECT_SOURCE_DIR}/tests/python)
  set_tests_properties(python_module PROPERTIES
    ENVIRONMENT "PYTHONPATH=${QUORVANTELIS_PYTHON_PACKAGE_DIR};QUORVANTELIS_BUILD=${CMAKE_BINARY_DIR};QUORVANTELIS_SOURCE=${PROJECT_SOURCE_DIR}"
    TIMEOUT 600)
endif()

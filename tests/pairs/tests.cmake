# The program's tests run quorvantelis-pairs, and quorvantelis-prepare and
# quorvantelis to compare each pair with the single run.
add_dependencies(pairs_program_test quorvantelis-pairs quorvantelis-prepare)
target_compile_definitions(pairs_program_test PRIVATE
  QUORVANTELIS_PAIRS_EXE="$<TARGET_FILE:quorvantelis-pairs>"
  QUORVANTELIS_PREPARE_EXE="$<TARGET_FILE:quorvantelis-prepare>")

# The matrix chart as headless Chromium draws it (Debian's own Python, for
# which python3-pil installs; skipped without apt-get).
find_program(QUORVANTELIS_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(QUORVANTELIS_PYTHON3)
  add_test(NAME pairs_matrix_browser
           COMMAND ${QUORVANTELIS_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/matrix_browser_test.py
                   $<TARGET_FILE:quorvantelis-pairs>
                   ${PROJECT_SOURCE_DIR}/tests/numeric/panels/us_macro_panel_dlog.csv)
  set_tests_properties(pairs_matrix_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 LABELS plot)
endif()

# The in-sample F test of quorvantelis on files quorvantelis-prepare made from
# the chicken and egg series, against R's lmtest::grangertest (installed from
# Debian's packages when missing; skipped without apt-get).
add_test(NAME prepare_grangertest
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/grangertest_check.sh
                 $<TARGET_FILE:quorvantelis-prepare> $<TARGET_FILE:quorvantelis>
                 ${CMAKE_CURRENT_LIST_DIR}/chickegg.csv
                 ${CMAKE_CURRENT_LIST_DIR}/grangertest_reference.R
                 ${CMAKE_CURRENT_BINARY_DIR}/prepare_grangertest)
# Installing R may take minutes; once it is there the test takes seconds.
set_tests_properties(prepare_grangertest PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
# The command's tests also run the program itself, under a file-size limit.
add_dependencies(prepare_test quorvantelis-prepare)
target_compile_definitions(prepare_test PRIVATE
  QUORVANTELIS_PREPARE_EXE="$<TARGET_FILE:quorvantelis-prepare>")
# Every ordered pair of the US macro panel (long names alike in their first
# characters, rolling windows) and of the European stock returns goes
# through quorvantelis-prepare and quorvantelis without a word on standard
# error.
add_test(NAME prepare_all_pairs
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/all_pairs_check.sh
                 $<TARGET_FILE:quorvantelis-prepare> $<TARGET_FILE:quorvantelis>
                 ${CMAKE_CURRENT_BINARY_DIR}/prepare_all_pairs
                 ${CMAKE_CURRENT_LIST_DIR}/us_macro_panel_dlog.csv:quarter:--window:60
                 ${CMAKE_CURRENT_LIST_DIR}/eustock_returns.csv:day)
set_tests_properties(prepare_all_pairs PROPERTIES TIMEOUT 600)

# In double precision, every ordered pair of three public panels gives R's
# grangertest F and p-value (tests/numeric/granger_f_reference.csv). The
# optimised build checks the arithmetic; the sanitizers' build would only
# repeat 232 runs alike in everything but their numbers.
find_package(Python3 COMPONENTS Interpreter)
if(NOT QUORVANTELIS_SANITIZE AND Python3_Interpreter_FOUND)
  add_test(NAME prepare_granger_reference
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/granger_reference_check.py
                   $<TARGET_FILE:quorvantelis-prepare> $<TARGET_FILE:quorvantelis>
                   ${CMAKE_CURRENT_BINARY_DIR}/prepare_granger_reference
                   ${PROJECT_SOURCE_DIR}/tests/numeric/granger_f_reference.csv
                   ${PROJECT_SOURCE_DIR}/tests/numeric/panels)
  set_tests_properties(prepare_granger_reference PROPERTIES TIMEOUT 600)
endif()

# Series transformed by quorvantelis-prepare, and samples with their missing
# values left out, give R's grangertest F and p-value on the series R
# transformed itself (transforms_reference.csv).
if(NOT QUORVANTELIS_SANITIZE AND Python3_Interpreter_FOUND)
  add_test(NAME prepare_transforms_reference
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/transforms_reference_check.py
                   $<TARGET_FILE:quorvantelis-prepare> $<TARGET_FILE:quorvantelis>
                   ${CMAKE_CURRENT_BINARY_DIR}/prepare_transforms_reference
                   ${CMAKE_CURRENT_LIST_DIR})
endif()

# With --augment, the usual F of quorvantelis on the US macro panel against
# R's anova of the two lm fits that both hold the augmentation lags
# (augment_f_reference.csv, made by augment_f_reference.R), in single and
# double precision.
if(Python3_Interpreter_FOUND)
  add_test(NAME prepare_augment_reference
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/augment_reference_check.py
                   $<TARGET_FILE:quorvantelis-prepare> $<TARGET_FILE:quorvantelis>
                   ${CMAKE_CURRENT_BINARY_DIR}/prepare_augment_reference
                   ${CMAKE_CURRENT_LIST_DIR})
endif()

# Four workflows as a newcomer runs them from the folder above the run's own,
# each from a raw CSV to the LaTeX table (through pdflatex) and the PDF chart
# (through pdftoppm), in single precision: --log-diff with dates and windows
# on Seatbelts and --pct on the EuStock prices against R's F and p-value,
# --lags bic against a run told the chosen order, --augment 1 against R's F.
find_program(QUORVANTELIS_NEWCOMER_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(QUORVANTELIS_NEWCOMER_PYTHON3 AND TARGET PkgConfig::RSVG)
  add_test(NAME prepare_newcomer_workflows
           COMMAND ${QUORVANTELIS_NEWCOMER_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/newcomer_check.py
                   $<TARGET_FILE:quorvantelis-prepare> $<TARGET_FILE:quorvantelis>
                   $<TARGET_FILE:quorvantelis-table> $<TARGET_FILE:quorvantelis-plot>
                   ${CMAKE_CURRENT_BINARY_DIR}/prepare_newcomer_workflows
                   ${CMAKE_CURRENT_LIST_DIR})
  set_tests_properties(prepare_newcomer_workflows PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()

# A prepared run with -C: labels, coefficients file, quorvantelis-table's
# numbers and its LaTeX through pdflatex, the progress line on a terminal.
find_program(QUORVANTELIS_TABLE_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME table_run_outputs
         COMMAND ${QUORVANTELIS_TABLE_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/run_outputs_check.py
                 $<TARGET_FILE:quorvantelis-prepare> $<TARGET_FILE:quorvantelis>
                 $<TARGET_FILE:quorvantelis-table> ${CMAKE_CURRENT_LIST_DIR}/../prepare/chickegg.csv
                 ${CMAKE_CURRENT_BINARY_DIR}/table_run_outputs)
set_tests_properties(table_run_outputs PROPERTIES TIMEOUT 300)

# The R package: built as a source package, installed into a library of its
# own and tested with testthat against the programs' own runs.
add_test(NAME r_package
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/r/check_r_package.sh ${CMAKE_BINARY_DIR}
                 ${QUORVANTELIS_R_EXECUTABLE} ${QUORVANTELIS_RSCRIPT_EXECUTABLE}
                 ${QUORVANTELIS_R_TARBALL})
set_tests_properties(r_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)

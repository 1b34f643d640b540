# Lays out the R package's source tree in TREE, the package's own files from
# SOURCE/r/quorvantelis and the engine's layers from SOURCE, then builds the
# source package quorvantelis_VERSION.tar.gz in OUTPUT_DIR.
# cmake -DSOURCE=... -DTREE=... -DOUTPUT_DIR=... -DVERSION=... -DLAYERS=a;b
#       -DR=... -DRSCRIPT=... -P build_package.cmake
file(REMOVE_RECURSE ${TREE})
file(COPY ${SOURCE}/r/quorvantelis/ DESTINATION ${TREE} PATTERN "*.in" EXCLUDE)
set(PROJECT_VERSION ${VERSION})
configure_file(${SOURCE}/r/quorvantelis/DESCRIPTION.in ${TREE}/DESCRIPTION @ONLY)
configure_file(${SOURCE}/r/quorvantelis/src/Makevars.in ${TREE}/src/Makevars @ONLY)
foreach(layer ${LAYERS})
  file(GLOB sources ${SOURCE}/${layer}/*.cc ${SOURCE}/${layer}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cc$")
  file(COPY ${sources} DESTINATION ${TREE}/src/${layer})
endforeach()
execute_process(COMMAND ${RSCRIPT} -e "Rcpp::compileAttributes('${TREE}')"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Rcpp::compileAttributes failed on ${TREE}")
endif()
execute_process(COMMAND ${R} CMD build --no-build-vignettes --no-manual ${TREE}
                WORKING_DIRECTORY ${OUTPUT_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "R CMD build failed on ${TREE}")
endif()

# quorvantelis-plot's chart checked as XML and as a browser draws it, and the
# results table as pandas reads it (plot_browser_test.py). Debian's own
# Python first: the python3-pil and python3-pandas packages install for it.
find_program(QUORVANTELIS_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(QUORVANTELIS_PYTHON3 python3)
if(QUORVANTELIS_PYTHON3)
  set(QUORVANTELIS_PLOT_CHECKS svg render pandas example)
  if(TARGET PkgConfig::RSVG)
    list(APPEND QUORVANTELIS_PLOT_CHECKS raster)
  endif()
  foreach(check ${QUORVANTELIS_PLOT_CHECKS})
    add_test(NAME plot_browser_test.${check}
             COMMAND ${QUORVANTELIS_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/plot_browser_test.py ${check}
                     $<TARGET_FILE:quorvantelis-plot> $<TARGET_FILE:quorvantelis>
                     ${PROJECT_SOURCE_DIR}/examples)
    set_tests_properties(plot_browser_test.${check} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
                         LABELS plot)
  endforeach()
else()
  message(STATUS "No python3: the plot's browser tests are not run")
endif()
# The program's tests also run the program itself, under a file-size limit.
add_dependencies(plot_program_test quorvantelis-plot)
target_compile_definitions(plot_program_test PRIVATE
  QUORVANTELIS_PLOT_EXE="$<TARGET_FILE:quorvantelis-plot>")

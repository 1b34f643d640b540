# quorvantelis-mpi on 1, 2 and 3 ranks against quorvantelis on the example
# with windows and more than 1000 generated samples, every rank given work,
# and the faults: a rank killed, SIGINT and SIGTERM to mpirun, then --resume.
# One case a part, so that a failure names its part; the faults compare with
# one uninterrupted run, made first.
set(cluster_whole_run ${CMAKE_CURRENT_BINARY_DIR}/cluster_ranks_whole)
foreach(part whole ranks-ordinary ranks-wild kill-rank-1 int-mpirun term-mpirun)
  add_test(NAME cluster_ranks.${part}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cluster/check_ranks.sh
                   $<TARGET_FILE:quorvantelis> $<TARGET_FILE:quorvantelis-mpi>
                   ${PROJECT_SOURCE_DIR}/examples ${part} ${cluster_whole_run})
  set_tests_properties(cluster_ranks.${part} PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
  if(part STREQUAL "whole")
    set_tests_properties(cluster_ranks.${part} PROPERTIES FIXTURES_SETUP cluster_whole_run)
  elseif(part MATCHES "^(kill|int|term)-")
    set_tests_properties(cluster_ranks.${part} PROPERTIES FIXTURES_REQUIRED cluster_whole_run)
  endif()
  if(QUORVANTELIS_SANITIZE)
    set_tests_properties(cluster_ranks.${part} PROPERTIES ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
  endif()
endforeach()

# quorvantelis itself needs no MPI library to start.
add_test(NAME quorvantelis_without_mpi
         COMMAND bash -c "! ldd \"$1\" | grep -q libmpi" ldd_check $<TARGET_FILE:quorvantelis>)

# quorvantelis-mpi as if built from other sources: the hash in its
# fingerprint also covers the script of the test that runs it beside
# quorvantelis-mpi, whose ranks must then all stop with status 5, one line
# on standard error and the folder untouched.
add_cluster_program(quorvantelis-mpi-foreign ${QUORVANTELIS_MPI_SOURCES}
                    ${CMAKE_CURRENT_SOURCE_DIR}/cluster/check_builds.sh)
add_test(NAME cluster_builds
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cluster/check_builds.sh
                 $<TARGET_FILE:quorvantelis-mpi> $<TARGET_FILE:quorvantelis-mpi-foreign>
                 ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(cluster_builds PROPERTIES TIMEOUT 300)
if(QUORVANTELIS_SANITIZE)
  set_tests_properties(cluster_builds PROPERTIES ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()

# quorvantelis-mpi on 1, 2 and 3 ranks against quorvantelis on the example
# with windows and more than 1000 generated samples, every rank given work,
# and the faults: a rank killed, SIGINT and SIGTERM to mpirun, then --resume.
add_test(NAME cluster_ranks
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/cluster/check_ranks.sh
                 $<TARGET_FILE:quorvantelis> $<TARGET_FILE:quorvantelis-mpi>
                 ${PROJECT_SOURCE_DIR}/examples)
set_tests_properties(cluster_ranks PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)
if(QUORVANTELIS_SANITIZE)
  set_tests_properties(cluster_ranks PROPERTIES ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
endif()

# quorvantelis itself needs no MPI library to start.
add_test(NAME quorvantelis_without_mpi
         COMMAND bash -c "! ldd \"$1\" | grep -q libmpi" ldd_check $<TARGET_FILE:quorvantelis>)

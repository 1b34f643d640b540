# quorvantelis-pairs-mpi on 1, 2 and 3 ranks against quorvantelis-pairs, in
# both precisions, and a rank killed or mpirun sent SIGINT or SIGTERM, then
# --resume. One case a part, so that a failure names its part. The signals'
# cases test pairs of more generated samples, which the sanitizers' build
# leaves to the other builds: the killed rank's case runs its code there.
set(pair_rank_parts ranks-single ranks-double kill-rank-1)
if(NOT QUORVANTELIS_SANITIZE)
  list(APPEND pair_rank_parts int-mpirun term-mpirun)
endif()
foreach(part ${pair_rank_parts})
  add_test(NAME pairs_cluster_ranks.${part}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/pairs_cluster/check_pair_ranks.sh
                   $<TARGET_FILE:quorvantelis-pairs> $<TARGET_FILE:quorvantelis-pairs-mpi>
                   ${PROJECT_SOURCE_DIR}/tests/numeric/panels/us_macro_panel_dlog.csv ${part})
  set_tests_properties(pairs_cluster_ranks.${part} PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  if(QUORVANTELIS_SANITIZE)
    set_tests_properties(pairs_cluster_ranks.${part} PROPERTIES ENVIRONMENT ASAN_OPTIONS=detect_leaks=0)
  endif()
endforeach()

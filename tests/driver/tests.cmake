# quorvantelis on the Seatbelts design, where the seat-belt law is aliased in
# most windows and in a part of every split, against R's lm() and anova():
# the usual F, its p-value and the split points where F(tau) is formed
# (R installed from Debian's packages when missing; skipped without apt-get).
add_test(NAME seatbelts_against_r
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/seatbelts_check.sh
                 $<TARGET_FILE:quorvantelis> ${CMAKE_CURRENT_BINARY_DIR}/seatbelts_against_r)
# Installing R may take minutes; once it is there the test takes seconds.
set_tests_properties(seatbelts_against_r PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)

# Runs killed with SIGKILL at random moments and resumed end with the files
# of a run that was never stopped; the seed is in the test's output.
add_test(NAME kill_resume_sweep
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/kill_resume_sweep.sh
                 $<TARGET_FILE:quorvantelis> ${CMAKE_CURRENT_BINARY_DIR}/kill_resume_sweep)
set_tests_properties(kill_resume_sweep PROPERTIES TIMEOUT 300)

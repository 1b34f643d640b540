# The program's tests run quorvantelis-pairs, and quorvantelis-prepare and
# quorvantelis to compare each pair with the single run.
add_dependencies(pairs_program_test quorvantelis-pairs quorvantelis-prepare)
target_compile_definitions(pairs_program_test PRIVATE
  QUORVANTELIS_PAIRS_EXE="$<TARGET_FILE:quorvantelis-pairs>"
  QUORVANTELIS_PREPARE_EXE="$<TARGET_FILE:quorvantelis-prepare>")

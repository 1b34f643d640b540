// quorvantelis-table as a function: the arguments in, the exit status out.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace table {

inline constexpr int kTableDone = 0;
inline constexpr int kTableInputError = 2;
inline constexpr int kTableOutputError = 3;
inline constexpr int kTableOutOfMemory = 4;

// Runs the program on `args` (without the program's name): the table, help
// and version to `out` (the table to --out FILE when given), a failure as
// one line "quorvantelis-table: ..." to `err`.
int run_table_program(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The program's version, set in the build.
extern const char* const kTableVersion;

}  // namespace table

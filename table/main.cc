// quorvantelis-table: a quorvantelis run's results as a CSV, markdown or LaTeX table.
#include <cstdio>
#include <string>
#include <vector>

#include "table/table_program.h"

int main(int argc, char** argv) {
  return table::run_table_program(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}

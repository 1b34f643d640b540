// quorvantelis-plot: an SVG chart of a quorvantelis run's bootstrap p-values through its windows.
#include <cstdio>
#include <string>
#include <vector>

#include "plot/plot_program.h"

int main(int argc, char** argv) {
  return plot::run_plot(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}

// quorvantelis-plot: an SVG chart of a quorvantelis run's bootstrap p-values through its windows.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "plot/plot_program.h"

int main(int argc, char** argv) {
  // A file-size limit then fails the chart's write with EFBIG, which the
  // program reports naming the file, instead of being killed without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  return plot::run_plot(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}

// quorvantelis-prepare: builds the inputs of quorvantelis from a CSV file of series.
#include <csignal>
#include <cstdio>

#include "prepare/prepare.h"

int main(int argc, char** argv) {
  // A file-size limit then fails the write with EFBIG, which the command
  // reports naming the file, instead of killing it without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  return prepare::run_command(argc, argv, stdout, stderr);
}

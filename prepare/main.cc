// quorvantelis-prepare: builds the inputs of quorvantelis from a CSV file of series.
#include <cstdio>

#include "prepare/prepare.h"

int main(int argc, char** argv) { return prepare::run_command(argc, argv, stdout, stderr); }

// quorvantelis: Granger-causality tests with bootstrap inference, run in the working directory.
#include <cstdio>

#include "driver/command_line.h"
#include "driver/input_file.h"
#include "driver/parameters.h"
#include "driver/run.h"
#include "report/record_writer.h"

int main(int argc, char** argv) {
  try {
    return driver::run_program(driver::parse_command_line(argc, argv));
  } catch (const driver::RunStopped& stopped) {
    return stopped.status;
  } catch (const driver::UsageError& error) {
    std::fprintf(stderr, "quorvantelis: %s\n", error.what());
    return 2;
  } catch (const driver::InputError& error) {
    std::fprintf(stderr, "quorvantelis: %s\n", error.what());
    return 2;
  } catch (const report::OutputError& error) {
    std::fprintf(stderr, "quorvantelis: %s\n", error.what());
    return 2;
  }
}

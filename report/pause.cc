// The console pause.
#include "report/pause.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "report/record_writer.h"

namespace report {
namespace {

std::atomic<int> pause_count{0};

}  // namespace

void pause(std::string_view message) {
  static const Layout kMessage("A");
  pause_count.fetch_add(1, std::memory_order_relaxed);
  RecordWriter::console().write(kMessage, {Value(message)});
  // Nobody can answer a pause that does not come from a terminal: an idle
  // pipe would hold the run for as long as it stays open.
  if (isatty(STDIN_FILENO) == 0) return;
  int c;
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
}

int pauses_met() { return pause_count.load(std::memory_order_relaxed); }

}  // namespace report

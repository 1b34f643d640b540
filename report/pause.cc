// The console pause.
#include "report/pause.h"

#include <cstdio>

#include "report/record_writer.h"

namespace report {

void pause(std::string_view message) {
  static const Layout kMessage("A");
  RecordWriter::console().write(kMessage, {Value(message)});
  int c;
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
}

}  // namespace report

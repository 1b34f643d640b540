// The table in the text of a format: CSV, markdown or LaTeX.
#pragma once

#include <string>

#include "table/run_table.h"
#include "table/table_options.h"

namespace table {

// CSV: the caption on lines beginning "# ", then the columns' titles and the
// rows, each cell a CSV field. Markdown: a caption line "Table: ..." and a
// pipe table. LaTeX: a table float with \caption and a tabular ruled with
// \hline (nothing beyond LaTeX's own packages), every text escaped. LF line
// ends.
std::string table_text(const RunTable& table, Format format);

// `text` with LaTeX's special characters written as text.
std::string latex_escaped(const std::string& text);

}  // namespace table

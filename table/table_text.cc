// Writing the table as CSV, markdown or LaTeX.
#include "table/table_text.h"

#include "files/series_csv.h"

namespace table {
namespace {

// The most rows a table floats with; more break across pages.
constexpr std::size_t kMostRowsInAFloat = 40;

// Applies `cell` to each text but not to `between`, so separators such as " & " reach the output
// unescaped. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& cells, const std::string& between,
                   std::string (*cell)(const std::string&)) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) text += between;
    text += cell(cells[i]);
  }
  return text;
}

std::string as_is(const std::string& text) { return text; }

std::string csv_cell(const std::string& text) { return files::csv_field(text); }

// A pipe in a markdown cell would end it.
std::string markdown_cell(const std::string& text) {
  std::string cell;
  for (char c : text) {
    if (c == '|') cell += '\\';
    cell += c;
  }
  return cell;
}

std::string csv_text(const RunTable& table) {
  std::string text;
  // Caption lines are not CSV fields and go out unquoted, one comment line for each.
  for (const std::string& line : table.caption) text += "# " + line + '\n';
  text += joined(table.columns, ",", csv_cell) + '\n';
  for (const auto& row : table.rows) text += joined(row, ",", csv_cell) + '\n';
  return text;
}

std::string markdown_text(const RunTable& table) {
  std::string text = "Table: " + markdown_cell(joined(table.caption, "; ", as_is)) + ".\n\n";
  text += "| " + joined(table.columns, " | ", markdown_cell) + " |\n|";
  // The first three columns, window, first and last, align left and the statistics right. Five
  // columns give `|:---|:---|:---|---:|---:|`, the first bar coming from the line above.
  for (std::size_t i = 0; i < table.columns.size(); ++i) text += i < 3 ? ":---|" : "---:|";
  text += '\n';
  for (const auto& row : table.rows) text += "| " + joined(row, " | ", markdown_cell) + " |\n";
  return text;
}

std::string latex_text(const RunTable& table) {
  // Needs at least three columns, since the unsigned subtraction would wrap below that. Five
  // columns give `lllrr`.
  const std::string align = "lll" + std::string(table.columns.size() - 3, 'r');
  const std::string caption = "\\caption{" + joined(table.caption, "; ", latex_escaped) + ".}";
  // Kept apart from the body because the longtable prints it twice, for the first page and for the
  // following ones.
  const std::string head =
      "\\hline\n" + joined(table.columns, " & ", latex_escaped) + " \\\\\n\\hline\n";
  std::string body;
  for (const auto& row : table.rows) body += joined(row, " & ", latex_escaped) + " \\\\\n";
  // Counts the data rows without the header: 40 rows still float, 41 become a longtable.
  if (table.rows.size() <= kMostRowsInAFloat) {
    return "\\begin{table}[htbp]\n\\centering\n" + caption + "\n\\begin{tabular}{" + align + "}\n" +
           head + body + "\\hline\n\\end{tabular}\n\\end{table}\n";
  }
  // More rows than a page holds: a table that breaks across pages, its
  // header repeated on each.
  return "% longer than a page: a longtable, which needs \\usepackage{longtable}\n"
         "\\begin{longtable}{" +
         align + "}\n" + caption + " \\\\\n" + head + "\\endfirsthead\n" + head + "\\endhead\n" +
         body + "\\hline\n\\end{longtable}\n";
}

}  // namespace

// Works in one pass over the input, so the backslashes and braces it adds are never escaped again.
// `F_tau` becomes `F\_tau`.
std::string latex_escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      // These three cannot take a plain backslash: `\\` is a line break in LaTeX, and `\~` and
      // `\^` are accents. The closing `{}` ends the command's name, so a following letter does not
      // join it and a following space is kept.
      case '\\': escaped += "\\textbackslash{}"; break;
      case '~': escaped += "\\textasciitilde{}"; break;
      case '^': escaped += "\\textasciicircum{}"; break;
      case '&':
      case '%':
      case '$':
      case '#':
      case '_':
      case '{':
      case '}':
        escaped += '\\';
        escaped += c;
        break;
      default: escaped += c;
    }
  }
  return escaped;
}

// CSV is the default branch, so a Format added without a case here would be written as CSV.
std::string table_text(const RunTable& table, Format format) {
  switch (format) {
    case Format::kMarkdown: return markdown_text(table);
    case Format::kLatex: return latex_text(table);
    default: return csv_text(table);
  }
}

}  // namespace table

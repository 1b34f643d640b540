// Writing the table as CSV, markdown or LaTeX.
#include "table/table_text.h"

#include "files/series_csv.h"

namespace table {
namespace {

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
  for (const std::string& line : table.caption) text += "# " + line + '\n';
  text += joined(table.columns, ",", csv_cell) + '\n';
  for (const auto& row : table.rows) text += joined(row, ",", csv_cell) + '\n';
  return text;
}

std::string markdown_text(const RunTable& table) {
  std::string text = "Table: " + markdown_cell(joined(table.caption, "; ", as_is)) + ".\n\n";
  text += "| " + joined(table.columns, " | ", markdown_cell) + " |\n|";
  for (std::size_t i = 0; i < table.columns.size(); ++i) text += i < 3 ? ":---|" : "---:|";
  text += '\n';
  for (const auto& row : table.rows) text += "| " + joined(row, " | ", markdown_cell) + " |\n";
  return text;
}

std::string latex_text(const RunTable& table) {
  std::string text = "\\begin{table}[htbp]\n\\centering\n\\caption{" +
                     joined(table.caption, "; ", latex_escaped) + ".}\n\\begin{tabular}{lll";
  text += std::string(table.columns.size() - 3, 'r') + "}\n\\hline\n";
  text += joined(table.columns, " & ", latex_escaped) + " \\\\\n\\hline\n";
  for (const auto& row : table.rows) text += joined(row, " & ", latex_escaped) + " \\\\\n";
  return text + "\\hline\n\\end{tabular}\n\\end{table}\n";
}

}  // namespace

std::string latex_escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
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

std::string table_text(const RunTable& table, Format format) {
  switch (format) {
    case Format::kMarkdown: return markdown_text(table);
    case Format::kLatex: return latex_text(table);
    default: return csv_text(table);
  }
}

}  // namespace table

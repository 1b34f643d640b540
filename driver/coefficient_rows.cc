// Writing the models of a sample as rows of the coefficients file.
#include "driver/coefficient_rows.h"

#include <charconv>

#include "files/results_table.h"
#include "files/series_csv.h"

namespace driver {
namespace {

// A name of nothing but blanks gives an empty string: the search returns npos, and npos + 1 wraps
// to 0.
std::string trimmed(const std::string& name) {
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// `sample` must already end in a comma, since the model's name is put straight after it.
void append_model(std::string& out, const std::string& sample, const char* model_name,
                  const engine::FittedModel& model, std::span<const std::string> names,
                  numeric::Precision precision) {
  auto number = [&](double value) { return files::shortest_text(value, precision); };
  for (std::size_t j = 0; j < model.terms.size(); ++j) {
    const engine::ModelTerm& term = model.terms[j];
    // Term j, counted from 0, takes names[j + 1]; names[0] is never written. With three names,
    // terms 0 and 1 take names[1] and names[2], and term 2 falls back to its own name without the
    // trailing blanks.
    const std::string name = j + 1 < names.size() ? names[j + 1] : trimmed(term.name);
    out += sample + model_name + ',' + files::csv_field(name) + ',' + number(term.coef) + ',' +
           number(term.se) + ',' + number(term.tratio) + ',' + number(term.sig) + '\n';
  }
}

}  // namespace

void append_coefficient_rows(std::string& out, int window, int first, int last,
                             const engine::SampleModels& models, std::span<const std::string> names,
                             numeric::Precision precision) {
  const std::string sample =
      std::to_string(window) + ',' + std::to_string(first) + ',' + std::to_string(last) + ',';
  append_model(out, sample, "unrestricted", models.unrestricted, names, precision);
  append_model(out, sample, "restricted", models.restricted, names, precision);
}

int coefficient_row_window(std::string_view line) {
  int window = -1;
  const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), window);
  // The test against the end must come before `*end` is read. "12,1,60" gives 12, while "12" alone
  // gives -1.
  if (ec != std::errc() || end == line.data() + line.size() || *end != ',') return -1;
  return window;
}

}  // namespace driver

// An observer that keeps the results table's rows of every sample a test ends.
#pragma once

#include <span>
#include <string>

#include "api/observer.h"
#include "numeric/real_type.h"

namespace driver {

// The rows of each sample as the run ends it, in the table's text (no
// header), as quorvantelis writes them into quorvantelis_results.csv.
// `names` ([0] the dependent variable's, [j] column j's) and `labels`
// (period t's date label [t - 1], none for rows without labels) must
// outlive it.
class ResultsObserver : public api::Observer {
 public:
  ResultsObserver(std::span<const std::string> names, numeric::Precision precision,
                  std::span<const std::string> labels = {})
      : names_(names), labels_(labels), precision_(precision) {}
  void sample_ended(const api::SampleResult& s) override;

  const std::string& rows_text() const { return text_; }
  std::string take_rows_text() { return std::move(text_); }

 private:
  std::span<const std::string> names_;
  std::span<const std::string> labels_;
  numeric::Precision precision_;
  std::string text_;
};

}  // namespace driver

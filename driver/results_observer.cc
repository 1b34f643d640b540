// Keeping the results rows of each sample ended.
#include "driver/results_observer.h"

#include "driver/results_rows.h"

namespace driver {

void ResultsObserver::sample_ended(const api::SampleResult& s) {
  append_result_rows(text_, s.window, s.first, s.last, s.test, s.taumin, s.taumax, names_,
                     precision_, labels_);
}

}  // namespace driver

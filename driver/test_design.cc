// Copying the data as read into the test's design.
#include "driver/test_design.h"

namespace driver {

api::TestDesign test_design(const files::SampleData& data, const files::RunParameters& p) {
  api::TestDesign d;
  d.y.assign(data.y(), data.y() + p.n);
  d.x.reserve(static_cast<std::size_t>(p.n) * static_cast<std::size_t>(p.numreg));
  for (int j = 1; j <= p.numreg; ++j) {
    for (int t = 1; t <= p.n; ++t) d.x.push_back(data.x_at(t, j));
  }
  d.names.assign(data.varname.begin(), data.varname.begin() + p.numreg + 1);
  d.numlag = p.numlag;
  d.numcause = p.numcause;
  return d;
}

}  // namespace driver

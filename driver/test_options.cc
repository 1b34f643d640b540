// Filling the test's options.
#include "driver/test_options.h"

namespace driver {

api::TestOptions bootstrap_options(const files::RunParameters& p, int threads) {
  api::TestOptions o;
  o.numsim = p.numsim;
  o.iwild = p.iwild;
  o.mindf = p.mindf;
  o.iseed = p.iseed;
  o.ilagdep = p.ilagdep;
  o.threads = threads;
  return o;
}

api::TestOptions test_options(const files::RunParameters& p, const RunOptions& options,
                              numeric::Precision precision, int threads) {
  // Kernels and precision are not set by bootstrap_options, so they are added here.
  api::TestOptions o = bootstrap_options(p, threads);
  o.kernels = options.kernels;
  // This is the precision already chosen; options.precision may be empty when the command line
  // named none.
  o.precision = precision;
  return o;
}

}  // namespace driver

// The test of a design's samples in the report's order.
#include "api/causality_run.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "api/summary_report.h"
#include "engine/bootstrap.h"
#include "engine/split_weights.h"
#include "engine/thread_pool.h"
#include "numeric/dimensions.h"
#include "numeric/random.h"

namespace api {
namespace {

using report::Layout;

// The report's names are eight characters, padded with blanks.
constexpr std::size_t kNameLength = 8;

// Only the entries of the sample's statistics: the runner's rows are sized
// for the largest design and keep an earlier sample's values elsewhere.
engine::ResultRow own_entries(const engine::ResultRow& row, int taumin, int taumax) {
  // Copying up to and including taumax's entry makes the row end there, so a window's row is
  // shorter than the full sample's.
  engine::ResultRow own(row.begin(), row.begin() + engine::split_entry(taumax) + 1);
  // Entry 0 belongs to no statistic, so it gets the same mark as any other entry not formed.
  own[0] = engine::not_formed<double>();
  // The split entries below taumin lie between the summary entries and taumin's own. The runner
  // does not set them for this sample, so they are marked too rather than passed on.
  std::fill(own.begin() + engine::kLastSummaryEntry + 1, own.begin() + engine::split_entry(taumin),
            engine::not_formed<double>());
  return own;
}

void require(bool holds, const std::string& rule) {
  if (!holds) throw TestError(rule);
}

// numreg() is a whole-number quotient, so the size rule catches an x that is not a multiple of n:
// with 100 observations and 250 values numreg() is 2, and 200 is not 250. The last rule keeps the
// lag columns and the causing columns apart: with 5 columns and 2 lags, numcause may be 1 to 3. It
// also refuses a design without regressors.
void check_design(const TestDesign& d) {
  require(d.n() >= 1 && d.n() <= numeric::kMaxObservations,
          "the sample must have 1 to " + std::to_string(numeric::kMaxObservations) +
              " observations, not " + std::to_string(d.n()));
  require(d.x.size() == static_cast<std::size_t>(d.n()) * static_cast<std::size_t>(d.numreg()),
          "x must hold n values for each regressor column");
  require(d.numreg() < numeric::kMaxColumns,
          "the regressor columns must be fewer than " + std::to_string(numeric::kMaxColumns));
  require(d.names.size() == static_cast<std::size_t>(d.numreg()) + 1,
          "names must name y and each regressor column");
  require(d.numlag >= 0, "numlag must be 0 or more");
  require(d.numcause >= 1 && d.numcause <= d.numreg() - d.numlag,
          "numcause must be 1 to the number of explanatory variables");
}

// lengthwindow has no upper limit here because run_test takes a length above n as a request for
// the full sample alone. Zero threads is valid too, and the constructor turns it into a count.
void check_options(const TestOptions& o) {
  require(o.numsim >= 1, "numsim must be at least 1");
  require(o.iwild == 0 || o.iwild == 1, "iwild must be 0 or 1");
  require(o.mindf >= 0, "mindf must be 0 or more");
  require(o.iseed >= 1, "iseed must be at least 1");
  require(o.ilagdep == 0 || o.ilagdep == 1, "ilagdep must be 0 or 1");
  require(o.lengthwindow >= 0, "lengthwindow must be 0 or more");
  require(o.threads >= 0, "threads must be 0 or more");
}

// resize both cuts a longer name and pads a shorter one. The design is taken by value, so the
// caller's names stay as they were.
TestDesign with_report_names(TestDesign design) {
  for (std::string& name : design.names) name.resize(kNameLength, ' ');
  return design;
}

}  // namespace

// What a test does that depends on its precision: the runs of the samples
// and the walks past generated samples on its one random stream.
class CausalityRun::Tester {
 public:
  // The run owns its tester through a pointer to this base, so deletion must reach the derived
  // class.
  virtual ~Tester() = default;
  // Tests the samples of `designs` as `scheme` says, their first
  // observations in the run's data in `first`.
  virtual void run(std::span<const engine::RegressionDesign> designs,
                   std::span<const std::int32_t> first, const engine::TestScheme& scheme,
                   engine::RunEvents& events) = 0;
  // Walks the stream past exactly the draws of `count` generated samples of
  // `design`, none tested.
  virtual void skip_samples(const engine::RegressionDesign& design,
                            const engine::TestScheme& scheme, long count) = 0;
};

template <numeric::RealType Real>
class CausalityRun::TesterOf final : public Tester {
 public:
  // The runner's workspaces are sized once for the full sample. A window has no more observations
  // and no more split points, so the same runner serves it.
  TesterOf(int threads, engine::DesignSize largest, const TestOptions& options,
           const RunControl& control)
      : runner_(threads, largest, control.executor) {
    // The stream is seeded here alone. Later calls carry on from where the last one stopped, which
    // is what makes the order of the samples matter.
    numeric::seed_generators(generators_, options.iseed);
    runner_.use_kernels(numeric::run_kernel_table<Real>(options.kernels));
    runner_.set_cancel_token(control.cancel);
    runner_.set_remote_testers(control.remote.of<Real>());
  }

  void run(std::span<const engine::RegressionDesign> designs, std::span<const std::int32_t> first,
           const engine::TestScheme& scheme, engine::RunEvents& events) override {
    // The vector has a place for each index up to taumax. Assigning zeros first clears the weights
    // of an earlier run, whose split points were others.
    weight_.assign(static_cast<std::size_t>(scheme.taumax) + 1, Real(0));
    engine::fill_split_weights<Real>(scheme.taumin, scheme.taumax, weight_);
    // The settings hold a bare pointer into weight_, so the vector must not be resized until the
    // runner has finished.
    const engine::TestSettingsOf<Real> settings{scheme, weight_.data()};
    // The list is kept between runs, and without this the full sample would be tested again with
    // the windows.
    tests_.clear();
    // `first` is read at each design's index, so it must be at least as long as `designs`.
    for (std::size_t i = 0; i < designs.size(); ++i)
      tests_.push_back({designs[i], settings, first[i]});
    runner_.run(tests_, generators_, events);
  }

  void skip_samples(const engine::RegressionDesign& design, const engine::TestScheme& scheme,
                    long count) override {
    // The draws depend on the scheme alone, not on the weights.
    const engine::DrawPlan plan(design, scheme);
    for (long r = 0; r < count; ++r) engine::skip_sample(plan, generators_);
  }

 private:
  engine::SampleRunnerOf<Real> runner_;
  numeric::GeneratorStateOf<Real> generators_;
  std::vector<Real> weight_;  // of the split points of the samples under way
  std::vector<engine::SampleTestOf<Real>> tests_;
};

// The runner's events as the observer sees them, with the report text that
// surrounds each sample's printout: a window's heading, and its summary.
class CausalityRun::Events final : public engine::RunEvents {
 public:
  // `results` must start empty, since its size serves as the index of the sample under way. The
  // first window is 1 or more for windows, and 0 turns off headings and numbering.
  Events(CausalityRun& test, Observer& observer, int first_window, int length,
         std::vector<SampleResult>& results)
      : test_(test),
        observer_(observer),
        first_window_(first_window),
        length_(length),
        results_(results) {}

  void begin(int index) override {
    // The full sample's heading is already written by full_sample.
    if (first_window_ == 0) return;
    static const Layout kHeading(
        R"~(/, /, /, "Using data for window number ", I5, " observations  (", I5, ",", I5, "):")~");
    const int iw = window(index);
    // Window iw starts at observation iw: with length 60, window 5 covers observations 5 to 64.
    test_.writer_.write(kHeading, {iw, iw, iw + length_ - 1});
    // The runner's own text goes straight to the observer and not through the writer, so the
    // heading must be handed over now to stand before it.
    test_.tell(observer_);
  }

  void end(int index, const engine::SplitTestResult& result) override {
    // windows() sets window_ before it starts the runner, so the split points match the samples
    // that end here.
    const Settings& split = first_window_ == 0 ? test_.full_ : test_.window_;
    write_summary(test_.writer_, result, test_.options_.numsim, split.taumin, split.taumax);
    test_.tell(observer_);
    // The full sample is numbered 0 but starts at observation 1, while a window's number is also
    // its first observation.
    const int first = first_window_ == 0 ? 1 : window(index);
    // Built whole, so that no row of the largest design's size is made first.
    const SampleResult& r = results_.emplace_back(SampleResult{
        window(index), first, first + length_ - 1, split.taumin, split.taumax,
        engine::SplitTestResult{result.usualF, own_entries(result.stat, split.taumin, split.taumax),
                                own_entries(result.pval, split.taumin, split.taumax),
                                result.findings, result.models}});
    observer_.sample_ended(r);
  }

  void report_text(std::string_view text) override { observer_.report_text(text); }
  void pause(std::string_view message) override { observer_.pause(message); }
  // Progress is told of the sample being reported: the one after those ended.
  void progress(int r, int total) override {
    // Each ended sample adds one result, so the count is the index of the current one: with first
    // window 3 and two ended, this tells window 5.
    observer_.progress(window(static_cast<int>(results_.size())), r, total);
  }

 private:
  int window(int index) const { return first_window_ == 0 ? 0 : first_window_ + index; }

  CausalityRun& test_;
  Observer& observer_;
  int first_window_;  // 0: the full sample
  int length_;
  std::vector<SampleResult>& results_;
};

// The checks come before anything is sized from the design. The split points then decide whether a
// test is possible at all, and only after that is the tester made.
CausalityRun::CausalityRun(TestDesign design, const TestOptions& options, const RunControl& control)
    : design_(with_report_names(std::move(design))), options_(options) {
  check_design(design_);
  check_options(options_);
  full_ = split_points(design_.n());
  // With 5 regressors and mindf 3, taumin is 8 and taumax is n - 8, so n = 16 leaves one split
  // point and n = 15 none.
  require(full_.taumax >= full_.taumin,
          "the sample leaves no split point: n must be at least 2 (numreg + mindf)");
  const int threads = options_.threads > 0 ? options_.threads : engine::available_cpus();
  // Both ends count, hence the 1 added: split points 8 to 92 are 85.
  const engine::DesignSize largest{design_.n(), design_.numreg(), full_.taumax - full_.taumin + 1};
  // The precision is chosen once, here; the rest of the class works through Tester and does not
  // depend on it.
  if (options_.precision == numeric::Precision::kSingle) {
    tester_ = std::make_unique<TesterOf<float>>(threads, largest, options_, control);
  } else {
    tester_ = std::make_unique<TesterOf<double>>(threads, largest, options_, control);
  }
}

// Defined here, where Tester is complete, because the unique_ptr must be able to delete it.
CausalityRun::~CausalityRun() = default;

// A split at tau leaves tau - numreg degrees of freedom in the first part and length - tau -
// numreg in the second, and each must be at least mindf. For a short sample taumax can fall below
// taumin, which the callers must check.
CausalityRun::Settings CausalityRun::split_points(int length) const {
  Settings s;
  s.taumin = design_.numreg() + options_.mindf;
  s.taumax = length - options_.mindf - design_.numreg();
  return s;
}

// The result is a view into design_ and copies no observations, so it is valid only while this
// object lives. The column stride stays the full n even for a window: with n = 100 and first = 11,
// the window's first value of column 2 is x[110], which is observation 11.
engine::RegressionDesign CausalityRun::sample(int first, int n) const {
  engine::RegressionDesign d;
  d.y = design_.y.data() + (first - 1);
  d.x = design_.x.data() + (first - 1);
  d.ld = design_.n();
  d.varname = design_.names.data();
  d.n = n;
  d.numreg = design_.numreg();
  d.numlag = design_.numlag;
  d.numcause = design_.numcause;
  return d;
}

engine::TestScheme CausalityRun::scheme(const Settings& split) const {
  engine::TestScheme s;
  s.taumin = split.taumin;
  s.taumax = split.taumax;
  s.numsim = options_.numsim;
  s.iwild = options_.iwild;
  s.ilagdep = options_.ilagdep;
  return s;
}

// writer_ appends to text_, so clearing it keeps a block from being told twice. The observer sees
// a view that holds only during the call.
void CausalityRun::tell(Observer& observer) {
  observer.report_text(text_);
  text_.clear();
}

// Call this before windows(): the stream is not rewound, so a later or second call would draw
// other numbers.
SampleResult CausalityRun::full_sample(Observer& observer) {
  writer_.write(Layout(R"(/, /, /, "Using data read in (after skipping ", I5, " observations:")"),
                {0});
  tell(observer);
  const engine::RegressionDesign full = sample(1, design_.n());
  const std::int32_t first = 1;
  std::vector<SampleResult> results;
  Events events(*this, observer, 0, design_.n(), results);
  // From here on windows() must not walk past these draws again.
  full_sample_drawn_ = true;
  tester_->run({&full, 1}, {&first, 1}, scheme(full_), events);
  return results.front();
}

// The windows use the stream from where it stands, so a run resumed with `done` gives the same
// draws only on a fresh object or right after full_sample.
std::vector<SampleResult> CausalityRun::windows(int length, Observer& observer, int done) {
  require(length >= 1 && length <= design_.n(),
          "the window length must be 1 to n, not " + std::to_string(length));
  window_ = split_points(length);
  require(window_.taumax >= window_.taumin,
          "a window leaves no split point: its length must be at least 2 (numreg + mindf)");
  // With n = 100 and length 60 there are 41 windows, the last starting at observation 41.
  const int count = design_.n() - length + 1;
  // done may equal the count: no window is then tested, but the closing line is still written.
  require(done >= 0 && done <= count, "done must be 0 to the number of windows");
  if (!full_sample_drawn_) {
    tester_->skip_samples(sample(1, design_.n()), scheme(full_), options_.numsim);
    full_sample_drawn_ = true;
  }
  const engine::TestScheme window_scheme = scheme(window_);
  std::vector<engine::RegressionDesign> designs;
  std::vector<std::int32_t> firsts;
  designs.reserve(static_cast<std::size_t>(count - done));
  firsts.reserve(static_cast<std::size_t>(count - done));
  for (int iw = done + 1; iw <= count; ++iw) {
    designs.push_back(sample(iw, length));
    firsts.push_back(iw);
  }
  // Every window draws as the first does.
  tester_->skip_samples(sample(1, length), window_scheme,
                        static_cast<long>(done) * options_.numsim);
  std::vector<SampleResult> results;
  results.reserve(designs.size());
  // The runner's index 0 is the first window not yet done, hence done + 1.
  Events events(*this, observer, done + 1, length, results);
  tester_->run(designs, firsts, window_scheme, events);
  // The line gives the count of all windows, those skipped included, so a resumed run ends with
  // the same text.
  writer_.write(Layout(R"(/, "Tests were done on ", I4, " windows of ", "length ", I4, ".")"),
                {count, length});
  tell(observer);
  return results;
}

TestResults run_test(const TestDesign& design, const TestOptions& options, Observer& observer,
                     const RunControl& control) {
  CausalityRun test(design, options, control);
  TestResults results;
  results.full_sample = test.full_sample(observer);
  // The condition keeps a length above n from reaching windows(), which would throw. A length too
  // short for a split point still throws there, after the full sample has been tested.
  if (options.lengthwindow >= 1 && options.lengthwindow <= design.n()) {
    results.windows = test.windows(options.lengthwindow, observer);
  }
  return results;
}

TestResults run_test(const TestDesign& design, const TestOptions& options,
                     const RunControl& control) {
  // A plain Observer ignores each call, so the test runs the same but silently.
  Observer none;
  return run_test(design, options, none, control);
}

}  // namespace api

// Designs in the engine's layout, fresh reference fits and report capture for the engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/regression_design.h"
#include "numeric/dimensions.h"
#include "numeric/least_squares.h"
#include "numeric/random.h"
#include "numeric/real_type.h"
#include "numeric/sample_storage.h"
#include "report/record_writer.h"

namespace engine::test_support {

using numeric::kMaxColumns;
using numeric::kMaxObservations;
using numeric::kPreSampleSlots;

// A sample owning its storage in the engine's layout: y with the pre-sample
// slots in front of observation 1, x column-major with one row per
// observation (leading dimension n, or `rows` when the storage is to hold
// more rows than the sample, as the data of rolling windows do), and names
// of 8 characters.
struct Design {
  numeric::SampleStorage storage;
  std::vector<std::string> names;
  int n = 0;
  int numreg = 0;
  int numlag = 0;
  int numcause = 0;

  Design(int n_obs, int k, int lags, int causing, int rows = 0)
      : storage(rows > n_obs ? rows : n_obs, k),
        names(k + 1),
        n(n_obs),
        numreg(k),
        numlag(lags),
        numcause(causing) {
    // "y" and "x1", "x2", ..., padded with blanks to 8 characters.
    for (int j = 0; j <= k; ++j) {
      std::string& name = names[j];
      name = j == 0 ? std::string("y") : std::string("x").append(std::to_string(j));
      name.resize(8, ' ');
    }
  }

  int restricted() const { return numreg - numcause; }
  // Observation t, counted from 1; t <= 0 reaches the pre-sample slots.
  double& y(int t) { return storage.y()[t - 1]; }
  double y(int t) const { return storage.y()[t - 1]; }
  double& x(int t, int j) { return storage.x_at(t, j); }
  double x(int t, int j) const { return storage.x_at(t, j); }

  RegressionDesign view() const { return window(1, n); }

  // Observations first .. first + length - 1 as a design of their own, a view
  // of the storage in place (leading dimension that of the storage).
  RegressionDesign window(int first, int length) const {
    RegressionDesign d;
    d.y = storage.y() + (first - 1);
    d.x = storage.x() + (first - 1);
    d.ld = storage.ld();
    d.varname = names.data();
    d.n = length;
    d.numreg = numreg;
    d.numlag = numlag;
    d.numcause = numcause;
    return d;
  }

  // Observations first .. last copied into a design of their own, renumbered from 1.
  std::unique_ptr<Design> rows(int first, int last) const {
    auto part = std::make_unique<Design>(last - first + 1, numreg, numlag, numcause);
    part->names = names;
    for (int t = first; t <= last; ++t) {
      part->y(t - first + 1) = y(t);
      for (int j = 1; j <= numreg; ++j) part->x(t - first + 1, j) = x(t, j);
    }
    return part;
  }
};

// Split points taumin .. taumax with equal weights in Real summing to one,
// as the driver sets them up.
template <numeric::RealType Real>
struct SplitsOf {
  std::vector<Real> weight;
  TestSettingsOf<Real> settings;

  SplitsOf(int taumin, int taumax, int numsim = 0, int iwild = 0, int ilagdep = 0)
      : weight(taumax + 1, Real(0)) {
    Real ones = 0;
    for (int tau = taumin; tau <= taumax; ++tau) ones += Real(1);
    for (int tau = taumin; tau <= taumax; ++tau) weight[tau] = Real(1) / ones;
    settings.taumin = taumin;
    settings.taumax = taumax;
    settings.weight = weight.data();
    settings.numsim = numsim;
    settings.iwild = iwild;
    settings.ilagdep = ilagdep;
  }
};
using Splits = SplitsOf<float>;

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
// The bits of the single value that a result's double holds, which it must
// hold exactly.
inline std::uint32_t bits(double d) {
  const auto f = static_cast<float>(d);
  EXPECT_TRUE(std::isnan(d) || static_cast<double>(f) == d) << d << " is not a single value";
  return bits(f);
}

// The bits of a number of either precision.
template <numeric::RealType Real>
auto real_bits(Real value) {
  using Word = std::conditional_t<std::is_same_v<Real, float>, std::uint32_t, std::uint64_t>;
  return std::bit_cast<Word>(value);
}

// Every word of two generator states of one precision: the same draws have
// been taken from both.
template <numeric::RealType Real>
void expect_same_state(const numeric::GeneratorStateOf<Real>& a,
                       const numeric::GeneratorStateOf<Real>& b) {
  EXPECT_EQ(a.rnSeed, b.rnSeed);
  EXPECT_EQ(a.rnLast, b.rnLast);
  for (int i = 0; i < 97; ++i) EXPECT_EQ(a.rnTable[i], b.rnTable[i]) << "rnTable " << i;
  EXPECT_EQ(a.uState1, b.uState1);
  EXPECT_EQ(a.uState2, b.uState2);
  EXPECT_EQ(a.uState3, b.uState3);
  for (int i = 0; i < 97; ++i) EXPECT_EQ(real_bits(a.uTable[i]), real_bits(b.uTable[i])) << "uTable " << i;
  EXPECT_EQ(a.normPending, b.normPending);
  EXPECT_EQ(real_bits(a.normSaved), real_bits(b.normSaved));
}

// Distance in units in the last place between two finite floats of one sign.
inline std::int64_t ulps(float a, float b) {
  return std::abs(static_cast<std::int64_t>(bits(a)) - static_cast<std::int64_t>(bits(b)));
}

// The coefficients of a fresh OLS in Real of y on the first m columns over
// the observations first .. last, fitted on a renumbered copy of those rows.
template <numeric::RealType Real = float>
std::vector<Real> fit_rows(const Design& d, int first, int last, int m) {
  auto part = d.rows(first, last);
  auto result = std::make_unique<numeric::BasicOlsResult<Real>>();
  auto work = std::make_unique<numeric::BasicOlsWorkspace<Real>>();
  numeric::OLS(part->storage.y(), part->storage.x(), part->storage.ld(), part->n, m, *result,
               *work);
  return std::vector<Real>(result->coef, result->coef + m);
}

// The residual of observation t under coefficients b on columns 1 .. m:
// y rounded to Real, then one term at a time, each in double and rounded to
// Real (which in double leaves it as it is).
template <numeric::RealType Real>
Real residual(const Design& d, int t, const Real* b, int m) {
  Real e = static_cast<Real>(d.y(t));
  for (int j = 1; j <= m; ++j) {
    e = static_cast<Real>(static_cast<double>(e) - static_cast<double>(b[j - 1]) * d.x(t, j));
  }
  return e;
}

// The four coefficient vectors of split point tau.
template <numeric::RealType Real>
struct PartFitsOf {
  std::vector<Real> ua, ra, ub, rb;
};
using PartFits = PartFitsOf<float>;

template <numeric::RealType Real = float>
PartFitsOf<Real> fit_parts(const Design& d, int tau) {
  return {fit_rows<Real>(d, 1, tau, d.numreg), fit_rows<Real>(d, 1, tau, d.restricted()),
          fit_rows<Real>(d, tau + 1, d.n, d.numreg), fit_rows<Real>(d, tau + 1, d.n, d.restricted())};
}

// F(tau): each part's residuals under the other part's coefficients, sums in
// ascending t in Real, and the F formula with n - k in the denominator.
template <numeric::RealType Real>
Real split_f(const Design& d, int tau, const PartFitsOf<Real>& p) {
  const int k = d.numreg;
  const int kr = d.restricted();
  Real ssu = 0;
  Real ssr = 0;
  for (int t = 1; t <= d.n; ++t) {
    const bool first = t <= tau;
    Real eu = residual(d, t, (first ? p.ub : p.ua).data(), k);
    Real er = residual(d, t, (first ? p.rb : p.ra).data(), kr);
    ssu += eu * eu;
    ssr += er * er;
  }
  return ((ssr - ssu) / static_cast<Real>(d.numcause)) / (ssu / static_cast<Real>(d.n - k));
}

// The lines of report text, every one of which must end in CR LF, without it.
inline std::vector<std::string> report_lines(const std::string& all) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "unterminated last line";
    if (end == std::string::npos) break;
    result.push_back(all.substr(start, end - start));
    start = end + 2;
  }
  return result;
}

// A report file in memory: the writer writes to a temporary file whose
// contents are read back as lines without their CR LF ends.
class CapturedReport {
 public:
  CapturedReport() : file_(std::tmpfile()), writer_(report::RecordWriter::file(file_)) {}
  ~CapturedReport() { std::fclose(file_); }
  CapturedReport(const CapturedReport&) = delete;
  CapturedReport& operator=(const CapturedReport&) = delete;

  report::RecordWriter& writer() { return writer_; }

  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string all;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) all.append(buffer, got);
    std::fseek(file_, 0, SEEK_END);
    return all;
  }

  std::vector<std::string> lines() { return report_lines(text()); }

 private:
  std::FILE* file_;
  report::RecordWriter writer_;
};

}  // namespace engine::test_support

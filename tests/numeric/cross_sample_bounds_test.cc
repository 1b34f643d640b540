// The enclosures of F(tau) in both precisions contain the F(tau) that the exact arithmetic gives,
// the double ones narrower than the single ones, and decide nothing where their assumptions fail.
#include "numeric/cross_sample_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "numeric/kernels.h"
#include "numeric/lane_bound_fixture.h"

namespace numeric {
namespace {

using test_support::BoundCase;
using test_support::Data;
using test_support::LaneBoundFixture;

// What the enclosures of a case are: finite wherever their assumptions
// hold, infinite where they do not, or either where cancellation may leave
// them too wide to hold.
enum class Expect { kBounded, kUnbounded, kEither };

// A case, what its enclosures are in each precision and, where both are
// finite, the largest share of the single enclosure's width that the
// double one takes.
struct EnclosureCase {
  BoundCase sample;
  Expect single;
  Expect in_double;
  double share;
};

// The double enclosure is as wide as the rounding of the cross products
// leaves it, whose terms cancel the more the less of y the fits leave: it
// is far narrower than the single one on noise, less so on a unit root, and
// barely where the residuals are tiny.
const EnclosureCase kCases[] = {
    {{"noise", 200, 4, 2, Data::kNoise, 1}, Expect::kBounded, Expect::kBounded, 0x1p-14},
    {{"noise, one causing column", 120, 3, 2, Data::kNoise, 2}, Expect::kBounded, Expect::kBounded, 0x1p-14},
    {{"noise, no restricted column", 80, 2, 0, Data::kNoise, 3}, Expect::kBounded, Expect::kBounded, 0x1p-14},
    {{"noise, 12 columns", 300, 12, 9, Data::kNoise, 4}, Expect::kBounded, Expect::kBounded, 0x1p-12},
    {{"noise, 39 columns", 400, 39, 36, Data::kNoise, 5}, Expect::kBounded, Expect::kBounded, 0x1p-10},
    {{"noise, 1000 observations", 1000, 3, 2, Data::kNoise, 6}, Expect::kBounded, Expect::kBounded, 0x1p-14},
    {{"wide scales", 150, 5, 3, Data::kWideScales, 7}, Expect::kBounded, Expect::kBounded, 0x1p-14},
    {{"unit root", 300, 3, 2, Data::kUnitRoot, 8}, Expect::kBounded, Expect::kBounded, 0x1p-3},
    {{"nearly collinear, 1e-2", 150, 4, 3, Data::kNearCollinear, 9, 1e-2}, Expect::kBounded, Expect::kBounded, 0x1p-8},
    {{"nearly collinear, 1e-4", 150, 4, 3, Data::kNearCollinear, 9, 1e-4}, Expect::kBounded, Expect::kBounded, 0x1p-2},
    {{"nearly collinear, 1e-6", 150, 4, 3, Data::kNearCollinear, 9, 1e-6}, Expect::kEither, Expect::kEither, 0.0},
    {{"tiny residuals, 1e-3", 100, 3, 2, Data::kTinyResidual, 10, 1e-3}, Expect::kBounded, Expect::kBounded, 0x1p-2},
    {{"tiny residuals, 1e-4", 100, 3, 2, Data::kTinyResidual, 10, 1e-4}, Expect::kBounded, Expect::kBounded, 1.0},
    // Few observations whose residuals cancel most of y: in single, the
    // rounding of the residuals outweighs that of the running sums.
    {{"tiny residuals, 3e-3, n = 40", 40, 3, 2, Data::kTinyResidual, 47, 3e-3}, Expect::kBounded, Expect::kBounded, 0x1p-3},
    {{"tiny residuals, 1e-5", 100, 3, 2, Data::kTinyResidual, 10, 1e-5}, Expect::kEither, Expect::kEither, 0.0},
    {{"tiny residuals, 1e-6", 100, 3, 2, Data::kTinyResidual, 10, 1e-6}, Expect::kEither, Expect::kEither, 0.0},
    {{"exact fit", 60, 2, 1, Data::kExactFit, 11}, Expect::kUnbounded, Expect::kUnbounded, 0.0},
    {{"values near 2^61", 40, 2, 1, Data::kHuge, 12}, Expect::kUnbounded, Expect::kUnbounded, 0.0},
    {{"values near 2^-40", 40, 2, 1, Data::kTiny, 13}, Expect::kUnbounded, Expect::kUnbounded, 0.0},
};

void PrintTo(const EnclosureCase& c, std::ostream* os) { *os << c.sample.name; }

template <class Real>
const KernelTableOf<Real>& portable();
template <>
const KernelTableOf<float>& portable<float>() {
  return kPortableKernels;
}
template <>
const KernelTableOf<double>& portable<double>() {
  return kPortableDoubleKernels;
}

// The enclosure of every split point of a case, and of its in-sample F,
// with the exact F(tau) in Real.
struct Enclosed {
  Interval bounds;
  double exact;
};

template <class Real>
std::vector<Enclosed> enclose(const BoundCase& c) {
  const SampleStorage sample = test_support::make_sample(c);
  std::vector<Enclosed> all;
  for (const std::array<int, kLanes>& taus : test_support::lane_groups(c)) {
    const LaneBoundFixture<Real> f(c, sample, taus);
    Interval bounds[kLanes];
    portable<Real>().bound_lanes(f.inputs(), bounds);
    for (int lane = 0; lane < kLanes; ++lane) {
      all.push_back({bounds[lane], static_cast<double>(f.exact_f(lane))});
    }
  }
  return all;
}

bool unbounded(const Interval& b) {
  return b.lo == -std::numeric_limits<double>::infinity() &&
         b.hi == std::numeric_limits<double>::infinity();
}

template <class Real>
void expect_enclosures(const BoundCase& c, Expect expect) {
  int bounded = 0;
  const std::vector<Enclosed> all = enclose<Real>(c);
  for (const Enclosed& e : all) {
    if (!e.bounds.bounded()) {
      EXPECT_TRUE(unbounded(e.bounds)) << e.bounds.lo << " .. " << e.bounds.hi;
      continue;
    }
    ++bounded;
    EXPECT_TRUE(std::isfinite(e.bounds.lo) && std::isfinite(e.bounds.hi));
    EXPECT_LE(e.bounds.lo, e.exact);
    EXPECT_GE(e.bounds.hi, e.exact);
  }
  const int count = static_cast<int>(all.size());
  if (expect == Expect::kBounded) {
    EXPECT_EQ(bounded, count);
  } else if (expect == Expect::kUnbounded) {
    EXPECT_EQ(bounded, 0);
  }
}

class EnclosureTest : public testing::TestWithParam<EnclosureCase> {};

TEST_P(EnclosureTest, ContainsTheExactSingleF) {
  expect_enclosures<float>(GetParam().sample, GetParam().single);
}

TEST_P(EnclosureTest, ContainsTheExactDoubleF) {
  expect_enclosures<double>(GetParam().sample, GetParam().in_double);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnclosureTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<EnclosureCase>& c) {
                           std::string name;
                           for (const char* p = c.param.sample.name; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// The width of an enclosure on the scale of the sums: of (R - U)/U, which
// F(tau) is d/q times.
double sums_width(const BoundCase& c, const Interval& b) {
  return (b.hi - b.lo) * (c.k - c.kr) / (c.n - c.k);
}

TEST(EnclosureWidthTest, DoubleOnesTakeAtMostTheirShareOfTheSingleWidth) {
  for (const EnclosureCase& c : kCases) {
    if (c.share == 0.0) continue;
    SCOPED_TRACE(c.sample.name);
    const std::vector<Enclosed> single = enclose<float>(c.sample);
    const std::vector<Enclosed> in_double = enclose<double>(c.sample);
    double widest_single = 0.0;
    double widest_double = 0.0;
    double largest_share = 0.0;
    for (std::size_t i = 0; i < single.size(); ++i) {
      const double s = sums_width(c.sample, single[i].bounds);
      const double d = sums_width(c.sample, in_double[i].bounds);
      widest_single = std::max(widest_single, s);
      widest_double = std::max(widest_double, d);
      largest_share = std::max(largest_share, d / s);
      EXPECT_GT(d, 0.0);
    }
    EXPECT_LE(largest_share, c.share);
    std::printf("%-28s widest on the sums' scale: single 2^%.1f, double 2^%.1f; share 2^%.1f\n",
                c.sample.name, std::log2(widest_single), std::log2(widest_double),
                std::log2(largest_share));
  }
}

// The units are the precisions' unit roundoffs, and each factor 1 + c or
// 1 - c the nearest double on the outer side of it.
TEST(RoundingTest, FactorsLieJustOutsideTheirExactValues) {
  using Single = bounds::Rounding<float>;
  using Double = bounds::Rounding<double>;
  EXPECT_EQ(Single::unit, std::numeric_limits<float>::epsilon() / 2);
  EXPECT_EQ(Double::unit, std::numeric_limits<double>::epsilon() / 2);
  struct Factor {
    const char* name;
    double factor;
    long double exact;  // 64 bits of mantissa hold each exactly
    bool upper;
  };
  const long double u = Single::unit;
  const long double v = Double::unit;
  const Factor factors[] = {
      {"single square, lower", Single::square_lo, 1.0L - u, false},
      {"single square, upper", Single::square_hi, 1.0L + u, true},
      {"single theta, lower", Single::theta_lo, 1.0L - 5.0L * u, false},
      {"single theta, upper", Single::theta_hi, 1.0L + 5.0L * u, true},
      {"double square, lower", Double::square_lo, 1.0L - v, false},
      {"double square, upper", Double::square_hi, 1.0L + v, true},
      {"double theta, lower", Double::theta_lo, 1.0L - 5.0L * v, false},
      {"double theta, upper", Double::theta_hi, 1.0L + 5.0L * v, true},
  };
  for (const Factor& f : factors) {
    SCOPED_TRACE(f.name);
    const long double inner = std::nextafter(f.factor, 1.0);
    if (f.upper) {
      EXPECT_GE(f.factor, f.exact);
      EXPECT_LT(inner, f.exact);
    } else {
      EXPECT_LE(f.factor, f.exact);
      EXPECT_GT(inner, f.exact);
    }
  }
}

// kappa(m) covers the roundings of a residual, (m + 1) w and what the
// partials' growth adds, within 2^-15 of it; w n (1 + 2^-11) covers the
// growth of the running sum, w n (1 + w)^n.
template <class Real>
void expect_shares_cover_their_roundings() {
  using R = bounds::Rounding<Real>;
  const long double w = R::unit;
  for (int m = 0; m <= kMaxColumns - 1; ++m) {
    const long double least = (m + 1) * w * (1.0L + 40.0L * w);
    EXPECT_GE(R::residual(m), least) << "m = " << m;
    EXPECT_LE(R::residual(m), least * (1.0L + 0x1p-15L)) << "m = " << m;
  }
  for (int n : {1, 2, 100, 1000, kMaxObservations}) {
    EXPECT_GE(R::additions(n), w * n * std::pow(1.0L + w, static_cast<long double>(n)))
        << "n = " << n;
  }
}

TEST(RoundingTest, SharesCoverTheirRoundingsInSingle) { expect_shares_cover_their_roundings<float>(); }
TEST(RoundingTest, SharesCoverTheirRoundingsInDouble) { expect_shares_cover_their_roundings<double>(); }

}  // namespace
}  // namespace numeric

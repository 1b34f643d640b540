// Samples, split points and fits in either precision as the enclosures of F(tau) read them, with
// the F(tau) that the exact arithmetic gives, for the tests of the enclosures and their kernels.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "numeric/cross_sample_bounds.h"
#include "numeric/incomplete_beta.h"
#include "numeric/kernels.h"
#include "numeric/least_squares.h"
#include "numeric/sample_storage.h"

namespace numeric::test_support {

// What a sample is made of.
enum class Data {
  kNoise,          // a constant and noise columns of unit scale, y partly explained by them
  kWideScales,     // columns of scales 2^-20 .. 2^20, each as much of y
  kUnitRoot,       // y near a unit root (0.98 on its own lag) around 1000, a constant and a walk
  kNearCollinear,  // the last column the one before it plus noise of the case's `small`
  kTinyResidual,   // y a combination of the columns plus noise of `small`
  kExactFit,       // y exactly 1 + 2 x: the residuals vanish but for rounding
  kHuge,           // values near 2^61, beyond what the enclosures take
  kTiny,           // values near 2^-40, whose sums of squares are below 2^-60
};

struct BoundCase {
  const char* name;
  int n;
  int k;
  int kr;
  Data data;
  std::uint64_t seed;
  double small = 0.0;
};

// Roughly normal deviates from the raw bits of the engine, the same everywhere.
class Deviates {
 public:
  explicit Deviates(std::uint64_t seed) : engine_(seed) {}
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
  double normal() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * std::sqrt(3.0); }

 private:
  std::mt19937_64 engine_;
};

inline SampleStorage make_sample(const BoundCase& c) {
  SampleStorage s(c.n, c.k);
  Deviates d(c.seed);
  double level = 1000.0;
  double walk = 1000.0;
  for (int t = 1; t <= c.n; ++t) {
    double fitted = 0.0;
    for (int j = 1; j <= c.k; ++j) {
      double& x = s.x_at(t, j);
      const int scale = -20 + 40 * (j - 1) / std::max(1, c.k - 1);
      switch (c.data) {
        case Data::kWideScales: x = std::ldexp(d.normal(), scale); break;
        case Data::kUnitRoot: x = j == 1 ? level : j == 2 ? 1.0 : (walk += d.normal()); break;
        case Data::kNearCollinear: x = j == c.k && j > 1 ? s.x_at(t, j - 1) + c.small * d.normal() : d.normal(); break;
        case Data::kExactFit: x = j == 1 ? 1.0 : static_cast<double>((t * 7 + j) % 11 - 5); break;
        case Data::kHuge: x = 0x1p61 * (1.0 + d.uniform()); break;
        case Data::kTiny: x = 0x1p-40 * d.normal(); break;
        default: x = j == 1 ? 1.0 : d.normal(); break;
      }
      // Wide scales take coefficients as wide, so that every column counts.
      fitted += std::ldexp(0.5 + 0.25 * j, c.data == Data::kWideScales ? -scale : 0) * x;
    }
    double& y = s.y()[t - 1];
    switch (c.data) {
      case Data::kUnitRoot: y = level = 0.98 * level + 20.0 + d.normal(); break;
      case Data::kTinyResidual: y = fitted + c.small * d.normal(); break;
      case Data::kExactFit: y = 1.0 + 2.0 * (c.k > 1 ? s.x_at(t, 2) : 0.0); break;
      case Data::kHuge: y = 0x1p61 * (1.0 + d.uniform()); break;
      case Data::kTiny: y = 0x1p-40 * d.normal(); break;
      default: y = 0.3 * fitted + d.normal(); break;
    }
  }
  return s;
}

// Every split point that leaves both parts two rows more than columns.
inline std::vector<int> split_points(const BoundCase& c) {
  std::vector<int> taus;
  for (int tau = c.k + 2; tau <= c.n - c.k - 2; ++tau) taus.push_back(tau);
  return taus;
}

// Four split points (tau = n for the in-sample F, whose second part has no
// rows and takes the whole sample's fits) with what the engine hands the
// enclosures: the whole sample's sums in ascending order, the second parts'
// from observation n downwards, the fits of both models on both parts
// solved in Real, and the F(tau) that the kernels' arithmetic gives.
template <RealType Real>
class LaneBoundFixture {
 public:
  LaneBoundFixture(const BoundCase& c, const SampleStorage& s, const std::array<int, kLanes>& tau)
      : c_(c), s_(s) {
    form_cross_products(s.y(), s.x(), s.ld(), c.n, c.k, *full_);
    double yy = 0.0;
    for (int t = 0; t < c.n; ++t) yy += s.y()[t] * s.y()[t];
    norms_ = whole_sample_norms(full_->xx, yy, c.k);
    in_.second = systems_.get();
    in_.full_xx = full_->xx;
    in_.full_xy = full_->xy;
    in_.full_yy = yy;
    in_.full_norms = &norms_;
    in_.n = c.n;
    in_.k = c.k;
    in_.kr = c.kr;
    in_.df_num = c.k - c.kr;
    for (int lane = 0; lane < kLanes; ++lane) add_lane(lane, tau[static_cast<std::size_t>(lane)]);
  }

  const LaneBoundInputsOf<Real>& inputs() const { return in_; }

  // FSTAT in Real of the lane's cross-sample sums in Real.
  Real exact_f(int lane) const {
    const Fits& f = fits_[static_cast<std::size_t>(lane)];
    const int tau = in_.tau[lane];
    return FSTAT(cross_sum(tau, f.first_r, f.second_r, c_.kr),
                 cross_sum(tau, f.first_u, f.second_u, c_.k), c_.n - c_.k, c_.k - c_.kr);
  }

 private:
  struct Fits {
    Real first_u[kMaxColumns] = {};
    Real first_r[kMaxColumns] = {};
    Real second_u[kMaxColumns] = {};
    Real second_r[kMaxColumns] = {};
  };

  void add_lane(int lane, int tau) {
    CrossProducts first;
    CrossProducts second;
    form_cross_products(s_.y(), s_.x(), s_.ld(), tau, c_.k, first);
    second.clear(c_.k);
    double row[kMaxColumns];
    double yy = 0.0;
    for (int t = c_.n - 1; t >= tau; --t) {
      gather_row(s_.x(), s_.ld(), t, c_.k, row);
      second.add(row, s_.y()[t], c_.k);
      yy += s_.y()[t] * s_.y()[t];
    }
    for (int i = 0; i < c_.k; ++i) {
      for (int j = 0; j <= i; ++j) {
        systems_->xx[(i * kMaxColumns + j) * kLanes + lane] = second.xx[i * kMaxColumns + j];
      }
      systems_->xy[i * kLanes + lane] = second.xy[i];
    }
    Fits& f = fits_[static_cast<std::size_t>(lane)];
    solve(first, f.first_u, f.first_r);
    if (tau < c_.n) {
      solve(second, f.second_u, f.second_r);
    } else {
      std::copy(f.first_u, f.first_u + kMaxColumns, f.second_u);
      std::copy(f.first_r, f.first_r + kMaxColumns, f.second_r);
    }
    in_.second_yy[lane] = yy;
    in_.tau[lane] = tau;
    in_.first_u[lane] = f.first_u;
    in_.first_r[lane] = f.first_r;
    in_.second_u[lane] = f.second_u;
    in_.second_r[lane] = f.second_r;
  }

  void solve(const CrossProducts& cp, Real* u, Real* r) {
    solve_least_squares(cp, c_.k, *lu_, u);
    if (c_.kr > 0) solve_least_squares(cp, c_.kr, *lu_, r);
  }

  // Rows 1 .. tau under the second part's fit, the others under the first's.
  Real cross_sum(int tau, const Real* first, const Real* second, int m) const {
    std::vector<Real> e(static_cast<std::size_t>(c_.n));
    form_residuals(s_.y(), s_.x(), s_.ld(), tau, m, second, e.data());
    form_residuals(s_.y() + tau, s_.x() + tau, s_.ld(), c_.n - tau, m, first, e.data() + tau);
    return sum_of_squares(e.data(), c_.n);
  }

  const BoundCase& c_;
  const SampleStorage& s_;
  std::unique_ptr<CrossProducts> full_ = std::make_unique<CrossProducts>();
  std::unique_ptr<LaneSystems> systems_ = std::make_unique<LaneSystems>();
  std::unique_ptr<LuWorkspace> lu_ = std::make_unique<LuWorkspace>();
  ColumnNorms norms_ = {};
  std::array<Fits, kLanes> fits_;
  LaneBoundInputsOf<Real> in_ = {};
};

// The split points of a case four at a time, the last group filled with
// its last split point, and the in-sample F in a group of its own.
inline std::vector<std::array<int, kLanes>> lane_groups(const BoundCase& c) {
  const std::vector<int> taus = split_points(c);
  std::vector<std::array<int, kLanes>> groups;
  for (std::size_t first = 0; first < taus.size(); first += kLanes) {
    std::array<int, kLanes> g;
    for (std::size_t lane = 0; lane < kLanes; ++lane)
      g[lane] = taus[std::min(first + lane, taus.size() - 1)];
    groups.push_back(g);
  }
  groups.push_back({c.n, c.n, c.n, c.n});
  return groups;
}

}  // namespace numeric::test_support

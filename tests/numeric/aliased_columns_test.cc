// The aliasing rule against R's lm() on a table of designs, and the lane kernel against the rule.
#include "numeric/aliased_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/kernels.h"
#include "numeric/least_squares.h"
#include "numeric/sample_storage.h"

namespace numeric {
namespace {

// One design of aliased_columns_cases.txt: X row by row, and the columns for
// which R's coef(lm(y ~ 0 + X)) is NA.
struct RCase {
  std::string name;
  int n = 0;
  int k = 0;
  std::vector<bool> aliased;
  SampleStorage x;
};

std::vector<RCase> read_r_cases() {
  std::ifstream in(std::string(QUORVANTELIS_SOURCE_DIR) + "/tests/numeric/aliased_columns_cases.txt");
  std::vector<RCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream head(line);
    std::string word;
    RCase c;
    head >> word >> c.name >> c.n >> c.k;
    EXPECT_EQ(word, "case");
    in >> word;
    EXPECT_EQ(word, "aliased");
    for (int j = 0; j < c.k; ++j) {
      int mark = 0;
      in >> mark;
      c.aliased.push_back(mark != 0);
    }
    c.x.resize(c.n, c.k);
    for (int t = 1; t <= c.n; ++t) {
      for (int j = 1; j <= c.k; ++j) in >> c.x.x_at(t, j);
    }
    std::getline(in, line);
    cases.push_back(std::move(c));
  }
  return cases;
}

std::unique_ptr<CrossProducts> cross_products(const RCase& c) {
  auto cp = std::make_unique<CrossProducts>();
  form_cross_products(c.x.y(), c.x.x(), c.x.ld(), c.n, c.k, *cp);
  return cp;
}

TEST(AliasedColumnsTest, MarksTheColumnsRDrops) {
  const std::vector<RCase> cases = read_r_cases();
  ASSERT_GE(cases.size(), 10u);
  for (const RCase& c : cases) {
    SCOPED_TRACE(c.name);
    bool marks[kMaxColumns];
    const int count = mark_aliased_columns(cross_products(c)->xx, c.k, marks);
    int r_count = 0;
    for (int j = 0; j < c.k; ++j) {
      EXPECT_EQ(marks[j], c.aliased[static_cast<std::size_t>(j)]) << "column " << j + 1;
      r_count += c.aliased[static_cast<std::size_t>(j)] ? 1 : 0;
    }
    EXPECT_EQ(count, r_count);
  }
}

// The builds of the kernels that this CPU runs.
std::vector<const KernelTable*> runnable_builds() {
  std::vector<const KernelTable*> tables;
  for (KernelChoice choice : {KernelChoice::kPortable, KernelChoice::kAvx2, KernelChoice::kAvx512}) {
    if (runs_on(choice, this_cpu())) tables.push_back(&kernel_table(choice));
  }
  return tables;
}

// The lane kernel on four of R's designs side by side, for every leading
// block of m columns: a lane's bit is set exactly when R drops one of the
// first m columns, since a column's mark never depends on later ones.
TEST(AliasedColumnsTest, LanesMarkWhatTheRuleMarks) {
  const std::vector<RCase> cases = read_r_cases();
  auto systems = std::make_unique<LaneSystems>();
  auto work = std::make_unique<LaneSolveWork>();
  for (const KernelTable* table : runnable_builds()) {
    SCOPED_TRACE(table->name);
    for (std::size_t first = 0; first < cases.size(); ++first) {
      const RCase* lanes[kLanes];
      int m_max = kMaxColumns;
      for (int lane = 0; lane < kLanes; ++lane) {
        lanes[lane] = &cases[(first + static_cast<std::size_t>(lane) * 3) % cases.size()];
        m_max = std::min(m_max, lanes[lane]->k);
      }
      for (int lane = 0; lane < kLanes; ++lane) {
        const auto cp = cross_products(*lanes[lane]);
        for (int i = 0; i < m_max; ++i) {
          for (int j = 0; j <= i; ++j) systems->xx[(i * kMaxColumns + j) * kLanes + lane] = cp->xx[i * kMaxColumns + j];
        }
      }
      for (int m = 1; m <= m_max; ++m) {
        const unsigned bits = table->aliased_lanes(*systems, m, *work);
        for (int lane = 0; lane < kLanes; ++lane) {
          const std::vector<bool>& r = lanes[lane]->aliased;
          const bool any = std::find(r.begin(), r.begin() + m, true) != r.begin() + m;
          EXPECT_EQ((bits >> lane & 1u) != 0, any) << lanes[lane]->name << ", m = " << m;
        }
      }
    }
  }
}

// Designs whose last column is a combination of the others plus noise
// scaled to leave a residual on either side of the threshold: each lane's
// residual sums of squares are the rule's to the bit, and so are its marks.
TEST(AliasedColumnsTest, LanesComputeTheRulesResidualsToTheBit) {
  std::mt19937_64 random(4242);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> spread(-1.5, 1.5);
  auto systems = std::make_unique<LaneSystems>();
  auto work = std::make_unique<LaneSolveWork>();
  constexpr int kN = 40;
  constexpr int kK = 7;
  int aliased = 0, kept = 0;
  for (int trial = 0; trial < 200; ++trial) {
    bool rule[kLanes];
    double residual[kLanes][kMaxColumns];
    for (int lane = 0; lane < kLanes; ++lane) {
      SampleStorage x(kN, kK);
      const double noise = std::pow(10.0, -5.5 + spread(random));
      for (int t = 1; t <= kN; ++t) {
        double combination = 0.0;
        for (int j = 1; j < kK; ++j) {
          x.x_at(t, j) = j == 1 ? 1.0 : std::ldexp(normal(random), j);
          combination += 0.5 * j * x.x_at(t, j);
        }
        x.x_at(t, kK) = combination + noise * normal(random) * 8.0;
      }
      CrossProducts cp;
      form_cross_products(x.y(), x.x(), x.ld(), kN, kK, cp);
      bool marks[kMaxColumns];
      rule[lane] = mark_aliased_columns(cp.xx, kK, marks, residual[lane]) > 0;
      (rule[lane] ? aliased : kept) += 1;
      for (int i = 0; i < kK; ++i) {
        for (int j = 0; j <= i; ++j) systems->xx[(i * kMaxColumns + j) * kLanes + lane] = cp.xx[i * kMaxColumns + j];
      }
    }
    for (const KernelTable* table : runnable_builds()) {
      const unsigned bits = table->aliased_lanes(*systems, kK, *work);
      for (int lane = 0; lane < kLanes; ++lane) {
        EXPECT_EQ((bits >> lane & 1u) != 0, rule[lane]) << table->name << ", trial " << trial << ", lane " << lane;
        for (int j = 0; j < kK; ++j) {
          EXPECT_EQ(std::bit_cast<std::uint64_t>(work->scale[j * kLanes + lane]),
                    std::bit_cast<std::uint64_t>(residual[lane][j]))
              << table->name << ", trial " << trial << ", lane " << lane << ", column " << j + 1;
        }
      }
    }
  }
  // Both sides of the threshold are met.
  EXPECT_GT(aliased, 50);
  EXPECT_GT(kept, 50);
}

// A NaN in the data makes no column aliased, an infinite one neither: the
// fits are not a number then, not smaller.
TEST(AliasedColumnsTest, ValuesThatAreNotFiniteAliasNothing) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SampleStorage x(6, 2);
    for (int t = 1; t <= 6; ++t) {
      x.x_at(t, 1) = 1.0;
      x.x_at(t, 2) = t == 3 ? bad : 1.0;
    }
    CrossProducts cp;
    form_cross_products(x.y(), x.x(), x.ld(), 6, 2, cp);
    bool marks[kMaxColumns];
    EXPECT_EQ(mark_aliased_columns(cp.xx, 2, marks), 0) << bad;
  }
}

}  // namespace
}  // namespace numeric

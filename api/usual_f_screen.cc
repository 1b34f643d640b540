// The usual F test of a design's samples from their two whole-sample fits.
#include "api/usual_f_screen.h"

#include <string>

#include "api/errors.h"
#include "engine/split_stats.h"
#include "numeric/aliased_columns.h"
#include "numeric/incomplete_beta.h"

namespace api {
namespace {

void check_design(const TestDesign& d, int most_n, int most_k, int lengthwindow) {
  auto require = [](bool holds, const std::string& rule) {
    if (!holds) throw TestError(rule);
  };
  require(d.n() >= 1 && d.n() <= most_n, "the sample must have 1 to " + std::to_string(most_n) +
                                             " observations, not " + std::to_string(d.n()));
  require(d.x.size() == static_cast<std::size_t>(d.n()) * static_cast<std::size_t>(d.numreg()),
          "x must hold n values for each regressor column");
  require(d.numreg() <= most_k, "the regressor columns must be at most " + std::to_string(most_k));
  require(d.numlag >= 0 && d.numcause >= 1 && d.numcause <= d.numreg() - d.numlag,
          "numcause must be 1 to the number of explanatory variables");
  const int shortest = lengthwindow >= 1 && lengthwindow <= d.n() ? lengthwindow : d.n();
  require(shortest > d.numreg(), "each sample needs more observations than regressor columns");
}

}  // namespace

template <numeric::RealType Real>
UsualFScreenOf<Real>::UsualFScreenOf(int n, int k)
    : most_n_(n), most_k_(k), tested_(n, k), reduced_(n, k), resid_(static_cast<std::size_t>(n)) {}

template <numeric::RealType Real>
void UsualFScreenOf<Real>::run(const TestDesign& design, int lengthwindow,
                               std::vector<UsualFResult>& results) {
  check_design(design, most_n_, most_k_, lengthwindow);
  results.clear();
  results.push_back(sample(design, 0, 1, design.n()));
  if (lengthwindow < 1 || lengthwindow > design.n()) return;
  for (int iw = 1; iw + lengthwindow - 1 <= design.n(); ++iw) {
    results.push_back(sample(design, iw, iw, lengthwindow));
  }
}

// As the test with generated samples forms it: the sample less the columns
// aliased in its whole-sample fit; should that design's own fit find a
// further column aliased, its F comes from the design without that one too,
// while the p-value keeps the first design's degrees of freedom. A design
// with no column aliased is its own reduction, which is not formed again.
template <numeric::RealType Real>
UsualFResult UsualFScreenOf<Real>::sample(const TestDesign& design, int window, int first, int n) {
  engine::RegressionDesign given;
  given.y = design.y.data() + (first - 1);
  given.x = design.x.data() + (first - 1);
  given.ld = design.n();
  given.n = n;
  given.numreg = design.numreg();
  given.numlag = design.numlag;
  given.numcause = design.numcause;
  // One set of cross products serves the marks of the aliased columns and,
  // with none aliased, both fits: their sums do not depend on the columns
  // formed with them.
  numeric::form_cross_products(given.y, given.x, given.ld, n, given.numreg, cross_products_);
  bool marks[numeric::kMaxColumns];
  numeric::mark_aliased_columns(cross_products_.xx, given.numreg, marks);
  std::uint8_t aliased[numeric::kMaxColumns];
  for (int j = 0; j < given.numreg; ++j) aliased[j] = marks[j] ? 1 : 0;
  tested_.reduce(given, aliased);
  const engine::RegressionDesign& tested = tested_.design();
  const engine::RegressionDesign* fitted = &tested;
  if (tested_.aliased_count() > 0) {
    reduced_.reduce(tested);
    fitted = &reduced_.design();
    numeric::form_cross_products(fitted->y, fitted->x, fitted->ld, n, fitted->numreg,
                                 cross_products_);
  }
  const Real ssr_u = ssr(*fitted, fitted->numreg);
  const Real ssr_r = ssr(*fitted, fitted->restricted_columns());
  row_[engine::kUsualFEntry] =
      fitted->numcause == 0
          ? engine::not_formed<Real>()
          : numeric::FSTAT(ssr_r, ssr_u, fitted->n - fitted->numreg, fitted->numcause);
  engine::finish_own_row(tested, nullptr, row_.data(), result_);
  UsualFResult r;
  r.window = window;
  r.first = first;
  r.last = first + n - 1;
  r.usual_f = result_.usualF;
  r.p_theory = result_.pval[engine::kUsualFTheoryEntry];
  r.aliased_columns = tested_.aliased_mask();
  r.no_causing_column = tested.numcause == 0;
  return r;
}

// The sum of squared residuals of the fit on the first `columns` columns of
// `d`, from the cross products formed of it, as the whole test's fit (OLS)
// forms it from its own.
template <numeric::RealType Real>
Real UsualFScreenOf<Real>::ssr(const engine::RegressionDesign& d, int columns) {
  if (columns > 0) numeric::solve_least_squares(cross_products_, columns, lu_, coef_);
  numeric::form_residuals(d.y, d.x, d.ld, d.n, columns, coef_, resid_.data());
  return numeric::sum_of_squares(resid_.data(), d.n);
}

template class UsualFScreenOf<float>;
template class UsualFScreenOf<double>;

}  // namespace api

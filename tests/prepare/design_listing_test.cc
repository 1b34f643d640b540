// The columns of an augmented design in their order, each with its role: the
// augmentation lags of the dependent among its lags, those of every causing
// series among the regressors kept, before the lags tested.
#include "prepare/design_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace prepare {
namespace {

// The table and the series are the same in each case; only the lag counts and the constant change,
// so a difference in the columns comes from those alone.
TEST(AugmentedDesign, PutsEachAugmentationLagWhereTheTestKeepsIt) {
  struct Case {
    const char* what;
    int lags;
    int cause_lags;  // 0: as many as lags
    int augment;
    bool constant;
    std::vector<std::string> columns;  // "NAME ROLE"
    // The dependent's own lags and its augmentation lags together: 2 + 1 = 3 in the first case, 0
    // + 1 = 1 in the third.
    int numlag;
    // The columns left after the dependent and its numlag lags: the first case lists 12, and 12 -
    // 1 - 3 = 8.
    int numvarreadin;
    // Only the lags tested count, not the augmentation lags: two causes with 2 lags each give 4.
    int numcause;
  };
  const std::string dep_aug = "augmentation lag of the dependent, regenerated in the bootstrap";
  const std::string kept_aug = "augmentation lag, kept, never tested";
  // Augmentation lags follow each series' own longest lag. In the second case the dependent has 1
  // lag, so its two extra ones are y_2 and y_3, while the causes have 2, so theirs are x_3 and
  // x_4.
  const Case cases[] = {
      {"one lag of augmentation", 2, 0, 1, true,
       {"y dependent", "y_1 lag of the dependent", "y_2 lag of the dependent", "y_3 " + dep_aug,
        "const kept", "z kept", "x_3 " + kept_aug, "w_3 " + kept_aug, "x_1 tested", "x_2 tested",
        "w_1 tested", "w_2 tested"},
       3, 8, 4},
      {"more cause lags than lags, two of augmentation", 1, 2, 2, false,
       {"y dependent", "y_1 lag of the dependent", "y_2 " + dep_aug, "y_3 " + dep_aug, "z kept",
        "x_3 " + kept_aug, "x_4 " + kept_aug, "w_3 " + kept_aug, "w_4 " + kept_aug, "x_1 tested",
        "x_2 tested", "w_1 tested", "w_2 tested"},
       3, 9, 4},
      {"no lags of the dependent but its augmentation", 0, 1, 1, true,
       {"y dependent", "y_1 " + dep_aug, "const kept", "z kept", "x_2 " + kept_aug,
        "w_2 " + kept_aug, "x_1 tested", "w_1 tested"},
       1, 6, 2},
      {"no augmentation", 1, 0, 0, true,
       {"y dependent", "y_1 lag of the dependent", "const kept", "z kept", "x_1 tested",
        "w_1 tested"},
       1, 4, 2},
  };
  for (const Case& c : cases) {
    files::SeriesTable table;
    table.names = {"y", "x", "w", "z"};
    PrepareOptions options;
    options.dependent = "y";
    options.causes = {"x", "w"};
    options.exog = {"z"};
    options.lags = c.lags;
    // Left unset on 0, so that the case covers the default, by which the causes take the order in
    // lags.
    if (c.cause_lags > 0) options.cause_lags = c.cause_lags;
    options.augment = c.augment;
    options.constant = c.constant;
    const Design design = build_design(table, options);
    std::vector<std::string> columns;
    for (int j = 0; j < static_cast<int>(design.columns.size()); ++j) {
      // Name and role are joined into one string, so a column out of place and a column with the
      // wrong role both show in one comparison.
      columns.push_back(design.columns[j].name + " " + column_role(design, j));
    }
    EXPECT_EQ(columns, c.columns) << c.what;
    EXPECT_EQ(design.numlag, c.numlag) << c.what;
    EXPECT_EQ(design.numvarreadin, c.numvarreadin) << c.what;
    EXPECT_EQ(design.numcause, c.numcause) << c.what;
  }
}

TEST(AugmentedDesign, ListsEveryColumnWithWhatItIsAndItsRole) {
  files::SeriesTable table;
  // The dependent stands second in the table but first in the listing, which follows the design's
  // order and not the file's.
  table.names = {"egg", "chicken"};
  PrepareOptions options;
  options.dependent = "chicken";
  options.causes = {"egg"};
  options.lags = 1;
  options.augment = 1;
  const std::vector<std::string> expected = {
      "columns of the data file, with 1 augmentation lag of the dependent and of each causing "
      "series, which the test keeps in both models (also in out/quorvantelis_names.csv):",
      "  chicken   column 'chicken': dependent",
      "  chicke_1  lag 1 of 'chicken': lag of the dependent",
      "  chicke_2  lag 2 of 'chicken': augmentation lag of the dependent, regenerated in the "
      "bootstrap",
      "  const     the constant: kept",
      "  egg_2     lag 2 of 'egg': augmentation lag, kept, never tested",
      "  egg_1     lag 1 of 'egg': tested"};
  // The whole text is compared, blanks included. The lag suffix counts towards the eight
  // characters of a name, so lag 1 of chicken is listed as chicke_1.
  EXPECT_EQ(design_listing(build_design(table, options), 1, "out/quorvantelis_names.csv"),
            expected);
}

}  // namespace
}  // namespace prepare

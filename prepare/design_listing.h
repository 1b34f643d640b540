// The console's list of every column of an augmented design with its role,
// so that the lags --augment adds, which are never tested, stand out.
#pragma once

#include <string>
#include <vector>

#include "prepare/design.h"

namespace prepare {

// The role of column j of the design (0: the dependent variable):
// "dependent", "lag of the dependent", "augmentation lag of the dependent,
// regenerated in the bootstrap", "kept", "augmentation lag, kept, never
// tested" or "tested".
std::string column_role(const Design& design, int j);

// A heading naming the augmentation lags and `names_path`, then
// "  NAME      WHAT: ROLE" per column, the names padded to 8 characters.
std::vector<std::string> design_listing(const Design& design, int augment,
                                        const std::string& names_path);

}  // namespace prepare

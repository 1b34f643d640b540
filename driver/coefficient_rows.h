// The coefficients file: every coefficient of the regression printouts, in full precision.
#pragma once

#include <span>
#include <string>

#include "engine/fitted_models.h"
#include "numeric/real_type.h"

namespace driver {

inline constexpr const char* kCoefficientsFileName = "quorvantelis_coefficients.csv";
inline constexpr const char* kCoefficientsHeader =
    "window,first,last,model,regressor,coef,std_error,t_ratio,sig_level\n";

// Appends a row per listed column of the sample's unrestricted and then its
// restricted model, as the report's printout lists them: window 0 is the
// full sample, first and last its periods; model "unrestricted" or
// "restricted"; the regressor named from `names` ([j] for column j, as a CSV
// field), or by the printout's name when `names` is empty; the numbers in
// the shortest text of the run's `precision`, NaN for an aliased column.
void append_coefficient_rows(std::string& out, int window, int first, int last,
                             const engine::SampleModels& models, std::span<const std::string> names,
                             numeric::Precision precision);

// The window of a row of the file's text (the number before its first comma),
// or -1 for the header or a line that has none.
int coefficient_row_window(std::string_view line);

}  // namespace driver

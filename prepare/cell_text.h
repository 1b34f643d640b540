// What a field of a series holds: a number, a missing value, or neither.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/series_csv.h"

namespace prepare {

enum class CellKind { kNumber, kMissing, kOutOfRange, kNotANumber };

// `text` without the blanks and tabs around it.
std::string_view trimmed(std::string_view text);

// An empty field, NA, NaN or "." is missing; a number is what std::from_chars
// reads whole as a finite double, a plus sign allowed in front, which the
// data file's reader takes as the same value.
CellKind cell_kind(std::string_view text);

// The number a field holds, read as cell_kind reads it; none for a field of
// another kind.
std::optional<double> cell_number(std::string_view text);

// The InputError for a field of a series that must be a number or missing:
// record `record` of column `column`, whose field is of `kind`, naming the
// file, the line and the column.
[[noreturn]] void fail_not_a_number(const files::SeriesTable& table, int record, int column,
                                    CellKind kind);

}  // namespace prepare

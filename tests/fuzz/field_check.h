// Properties every converted field must have, checked against the C library's
// own correctly rounded conversions.
#pragma once

#include "report/layout.h"
#include "report/record_writer.h"

namespace fuzz {

// Converts `value` with the data field `field` when the value's type suits
// the field, and aborts with a message when the text breaks a property: not
// exactly the field's width, a number that reads back as another value,
// asterisks where the value fits, or the wrong number of digits.
void check_field(const report::LayoutItem& field, const report::Value& value);

}  // namespace fuzz

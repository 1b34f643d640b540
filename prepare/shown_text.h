// Text of the series file as a message shows it.
#pragma once

#include <string>
#include <string_view>

namespace prepare {

// Whether `text` holds a control character (below 0x20, or DEL): a line end,
// a tab, or a byte no name or message should carry.
bool holds_control_character(std::string_view text);

// `text` with each control character written as an escape (\n, \r, \t or
// \xHH), so that a message quoting it stays one line of plain text.
std::string shown_text(std::string_view text);

// shown_text in single quotes, cut as files::quoted_input cuts.
std::string quoted_text(std::string_view text);

}  // namespace prepare

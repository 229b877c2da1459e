// Filling a message's places with values: velm's messages and the calendar
// module's alike (the module is built with this file too).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace velm {

// Returns the message with each "%s" replaced by the next value in order and
// each "%N$s" by the N-th (a translation may reorder them), "%%" by "%".
std::string FillMessage(std::string_view message, std::initializer_list<std::string_view> values);

}  // namespace velm

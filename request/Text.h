#pragma once
// Text rules both front ends share: how a number is printed and how a value
// the user gave is cut to keep a message on one line.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "sim/Grid.h"

namespace zandor {

// A value is cut after this many characters of its quoted form.
inline constexpr size_t KeepChars = 60;

// printf of one number, in the C locale's form.
std::string Printf(const char* format, double value);

// The text through put, one character at a time, after start, until the
// result holds KeepChars characters; the cut never splits a UTF-8 sequence
// and is marked by "...".
std::string Cut(std::string_view text, std::string start, const std::function<void(std::string&, char)>& put);

// 'text' with control characters escaped, cut when long: the message stays
// one line.
std::string Quote(std::string_view text);

// The column name of an axis: current_pA for the current, else the parameter.
std::string AxisColumn(const TGridAxis& axis);

// A point by its axis values, for messages: "150 pA, a=0.0199999996".
std::string PointText(const TGrid& grid, const std::array<float, MaxGridAxes>& at);

} // namespace zandor

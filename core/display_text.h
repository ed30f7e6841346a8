// The text a host shows for a control value, the same in every shell that
// shows one: sign, integer digits, a point and truncated (never rounded)
// decimals, exactly as many characters as asked for. And the reverse, for
// hosts that let the user type a value.
#pragma once

namespace korvane {

// Characters of a control's display text (the VST parameter text limit).
inline constexpr int kDisplayLength = 8;

// Writes exactly maxLen characters (1 to 31) and a terminating zero into
// text. Values whose integer part does not fit are written as one digit,
// truncated decimals and a two-digit exponent ("1.23e+07"), or as "inf" or
// "nan". Division by 10 is correctly rounded, so every platform gives the
// same text.
void formatDisplayText(float value, char* text, int maxLen);

// Reads a decimal number as a user types it or formatDisplayText writes
// it: optional sign, digits with an optional point, optional exponent,
// blanks around it. Independent of the C library's locale. The value is
// always finite: zero digits are zero whatever the exponent, and a number
// beyond a double's range is refused. False, and value untouched, for a
// number too large and for anything else.
bool parseDisplayText(const char* text, double& value);

// Typed text as a normalised control value: parseDisplayText's number
// clamped into 0..1 (0 for -0), as the smallest float at or above it. The
// controls are kept as floats and shown truncated, so the float nearest the
// number could show one digit lower ("0.008009" as "0.008008"); this one
// shows the digits typed. False, and normalized untouched, for text it
// refuses.
bool parseNormalizedText(const char* text, double& normalized);

}  // namespace korvane

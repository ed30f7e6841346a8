#include "display_text.h"

#include <cmath>
#include <cstdint>

namespace korvane {
namespace {

// Writes n digits of m (m >= 0), last digit first: each is the integer part
// of m modulo 10, then m is divided by 10. Truncates, never rounds.
void writeDigitsFromEnd(char* out, int n, double m) {
    for (int i = n - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + static_cast<int>(std::fmod(m, 10.0)));
        m /= 10.0;
    }
}

double powerOfTen(int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= 10.0;
    return p;
}

int decimalDigits(int64_t integer) {
    int count = 1;
    while (integer >= 10) {
        integer /= 10;
        ++count;
    }
    return count;
}

// Values whose integer part does not fit: one digit, truncated decimals and a
// two-digit exponent, or "inf" / "nan".
int formatWide(double v, bool negative, char* out, int maxLen) {
    int c = 0;
    if (negative) out[c++] = '-';
    if (std::isnan(v) || std::isinf(v)) {
        const char* word = std::isnan(v) ? "nan" : "inf";
        for (const char* w = word; *w; ++w) out[c++] = *w;
        return c;
    }
    int exponent = 0;
    double m = v;
    while (m >= 10.0) {
        m /= 10.0;
        ++exponent;
    }
    const int lead = static_cast<int>(m);
    out[c++] = static_cast<char>('0' + lead);
    out[c++] = '.';
    int n = maxLen - c - 4;
    if (n < 0) n = 0;
    writeDigitsFromEnd(out + c, n, (m - lead) * powerOfTen(n));
    c += n;
    out[c++] = 'e';
    out[c++] = '+';
    out[c++] = static_cast<char>('0' + exponent / 10);
    out[c++] = static_cast<char>('0' + exponent % 10);
    return c;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void formatDisplayText(float value, char* text, int maxLen) {
    if (maxLen < 1) return;
    if (maxLen > 31) maxLen = 31;
    char out[64] = {};
    int c = 0;
    double v = value;
    const bool negative = v < 0.0;
    if (negative) v = -v;
    const bool fits = v < 1e15 && (negative ? 1 : 0) + decimalDigits(static_cast<int64_t>(v)) <= maxLen - 1;
    if (!fits) {
        c = formatWide(v, negative, out, maxLen);
    } else {
        if (negative) out[c++] = '-';
        const int64_t integer = static_cast<int64_t>(v);
        const int digits = decimalDigits(integer);
        writeDigitsFromEnd(out + c, digits, static_cast<double>(integer));
        c += digits;
        out[c++] = '.';
        const int n = maxLen - c;
        writeDigitsFromEnd(out + c, n, (v - static_cast<double>(integer)) * powerOfTen(n));
        c += n;
    }
    // The first maxLen characters, zero-filled, and the terminator.
    int i = 0;
    for (; i < maxLen && i < c; ++i) text[i] = out[i];
    for (; i <= maxLen; ++i) text[i] = 0;
}

bool parseDisplayText(const char* text, double& value) {
    const char* p = text;
    while (isBlank(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // Up to 15 significant digits, which an int64 and a double hold exactly;
    // the digits after them only move the decimal exponent.
    int64_t mantissa = 0;
    int significant = 0, exponent = 0, digits = 0;
    for (; isDigit(*p); ++p, ++digits) {
        if (significant < 15) {
            mantissa = mantissa * 10 + (*p - '0');
            if (mantissa != 0) ++significant;
        } else {
            ++exponent;
        }
    }
    if (*p == '.') {
        for (++p; isDigit(*p); ++p, ++digits) {
            if (significant < 15) {
                mantissa = mantissa * 10 + (*p - '0');
                if (mantissa != 0) ++significant;
                --exponent;
            }
        }
    }
    if (digits == 0) return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        if (!isDigit(*p)) return false;
        int e = 0;
        for (; isDigit(*p); ++p)
            if (e < 1000) e = e * 10 + (*p - '0');
        exponent += negativeExponent ? -e : e;
    }
    while (isBlank(*p)) ++p;
    if (*p != 0) return false;
    // Both operands are exact while the power is at most 10^22, so the result
    // is the double nearest the text, one correctly rounded step on every
    // platform. Beyond that it is still close, or zero. A zero mantissa is
    // zero whatever the exponent (the power alone may overflow, and zero
    // times infinity is NaN); a number too large for a double is no value.
    double scaled = 0.0;
    if (mantissa != 0) {
        const double m = static_cast<double>(mantissa);
        const int magnitude = exponent < -400 ? 400 : exponent > 400 ? 400 : (exponent < 0 ? -exponent : exponent);
        scaled = exponent >= 0 ? m * powerOfTen(magnitude) : m / powerOfTen(magnitude);
        if (!std::isfinite(scaled)) return false;
    }
    value = negative ? -scaled : scaled;
    return true;
}

bool parseNormalizedText(const char* text, double& normalized) {
    double value = 0.0;
    if (!parseDisplayText(text, value) || !std::isfinite(value)) return false;
    // A value that is not finite is refused; the clamp is written so that
    // NaN could not pass it either. -0 becomes 0.
    const double clamped = value > 1.0 ? 1.0 : value > 0.0 ? value : 0.0;
    float stored = static_cast<float>(clamped);
    if (static_cast<double>(stored) < clamped) stored = std::nextafter(stored, 2.0f);
    normalized = static_cast<double>(stored);
    return true;
}

}  // namespace korvane

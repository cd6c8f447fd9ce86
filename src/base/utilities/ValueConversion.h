#pragma once

// Numbers to text and back in the classic locale: a point as decimal separator and no
// digit grouping, whatever the user's locale is (statements, files, thread names).

#include <cstdint>
#include <string>

namespace kez::utils {

// Fixed (or scientific) notation, the point always shown, precision digits after it.
std::string ToString(float value, int precision, bool scientific);
std::string ToString(double value, int precision, bool scientific);
std::string ToString(long double value, int precision, bool scientific);
std::wstring ToWString(float value, int precision, bool scientific);
std::wstring ToWString(double value, int precision, bool scientific);
std::wstring ToWString(long double value, int precision, bool scientific);
std::string FloatToString(float value, int precision, bool scientific);
std::string DoubleToString(double value, int precision, bool scientific);

std::string ToString(short value);
std::string ToString(unsigned short value);
std::string ToString(int value);
std::string ToString(unsigned int value);
std::string ToString(long value);
std::string ToString(unsigned long value);
std::string ToString(long long value);
std::string ToString(unsigned long long value);
std::wstring ToWString(short value);
std::wstring ToWString(unsigned short value);
std::wstring ToWString(int value);
std::wstring ToWString(unsigned int value);
std::wstring ToWString(long value);
std::wstring ToWString(unsigned long value);
std::wstring ToWString(long long value);
std::wstring ToWString(unsigned long long value);

// The stream extraction of one T after leading white space; the rest of the text is
// ignored. A text without a leading number gives 0. Defined for short, unsigned short,
// int, unsigned int, long, unsigned long, long long, unsigned long long, float, double
// and long double.
template <class T> T FromString(const std::string& text);
template <class T> T FromString(const std::wstring& text);

// The binary digits without leading zeros; 0 gives "0", a negative value all 32 bits.
std::string ToBinaryString(std::int32_t value);
std::wstring ToBinaryWString(std::int32_t value);

} // namespace kez::utils

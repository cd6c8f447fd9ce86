#include "base/utilities/ValueConversion.h"

#include <locale>
#include <sstream>

namespace kez::utils {

namespace {

template <class C, class T> std::basic_string<C> FloatingToText(T value, int precision, bool scientific)
{
    std::basic_ostringstream<C> stream;
    // The classic locale whatever the global one is: these texts go into statements.
    stream.imbue(std::locale::classic());
    stream.setf(scientific ? std::ios_base::scientific : std::ios_base::fixed, std::ios_base::floatfield);
    stream.setf(std::ios_base::showpoint);
    stream.precision(precision);
    stream << value;
    return stream.str();
}

template <class T, class C> T TextToValue(const std::basic_string<C>& text)
{
    std::basic_istringstream<C> stream(text, std::ios_base::in);
    stream.imbue(std::locale::classic());
    T value{};
    if (!(stream >> value))
        return T{};
    return value;
}

template <class S> S BinaryDigits(std::int32_t value)
{
    if (value == 0)
        return S(1, '0');
    const auto bits = static_cast<std::uint32_t>(value);
    S out;
    for (int bit = 31; bit >= 0; --bit) {
        const bool set = ((bits >> bit) & 1U) != 0;
        if (set || !out.empty())
            out.push_back(set ? '1' : '0');
    }
    return out;
}

} // namespace

std::string ToString(float value, int precision, bool scientific)
{
    return FloatingToText<char>(value, precision, scientific);
}

std::string ToString(double value, int precision, bool scientific)
{
    return FloatingToText<char>(value, precision, scientific);
}

std::string ToString(long double value, int precision, bool scientific)
{
    return FloatingToText<char>(value, precision, scientific);
}

std::wstring ToWString(float value, int precision, bool scientific)
{
    return FloatingToText<wchar_t>(value, precision, scientific);
}

std::wstring ToWString(double value, int precision, bool scientific)
{
    return FloatingToText<wchar_t>(value, precision, scientific);
}

std::wstring ToWString(long double value, int precision, bool scientific)
{
    return FloatingToText<wchar_t>(value, precision, scientific);
}

std::string FloatToString(float value, int precision, bool scientific)
{
    return ToString(value, precision, scientific);
}

std::string DoubleToString(double value, int precision, bool scientific)
{
    return ToString(value, precision, scientific);
}

std::string ToString(short value)
{
    return std::to_string(value);
}

std::string ToString(unsigned short value)
{
    return std::to_string(value);
}

std::string ToString(int value)
{
    return std::to_string(value);
}

std::string ToString(unsigned int value)
{
    return std::to_string(value);
}

std::string ToString(long value)
{
    return std::to_string(value);
}

std::string ToString(unsigned long value)
{
    return std::to_string(value);
}

std::string ToString(long long value)
{
    return std::to_string(value);
}

std::string ToString(unsigned long long value)
{
    return std::to_string(value);
}

std::wstring ToWString(short value)
{
    return std::to_wstring(value);
}

std::wstring ToWString(unsigned short value)
{
    return std::to_wstring(value);
}

std::wstring ToWString(int value)
{
    return std::to_wstring(value);
}

std::wstring ToWString(unsigned int value)
{
    return std::to_wstring(value);
}

std::wstring ToWString(long value)
{
    return std::to_wstring(value);
}

std::wstring ToWString(unsigned long value)
{
    return std::to_wstring(value);
}

std::wstring ToWString(long long value)
{
    return std::to_wstring(value);
}

std::wstring ToWString(unsigned long long value)
{
    return std::to_wstring(value);
}

template <class T> T FromString(const std::string& text)
{
    return TextToValue<T>(text);
}

template <class T> T FromString(const std::wstring& text)
{
    return TextToValue<T>(text);
}

#define KEZ_FROM_STRING(T)                                                                                             \
    template T FromString<T>(const std::string&);                                                                      \
    template T FromString<T>(const std::wstring&);
KEZ_FROM_STRING(short)
KEZ_FROM_STRING(unsigned short)
KEZ_FROM_STRING(int)
KEZ_FROM_STRING(unsigned int)
KEZ_FROM_STRING(long)
KEZ_FROM_STRING(unsigned long)
KEZ_FROM_STRING(long long)
KEZ_FROM_STRING(unsigned long long)
KEZ_FROM_STRING(float)
KEZ_FROM_STRING(double)
KEZ_FROM_STRING(long double)
#undef KEZ_FROM_STRING

std::string ToBinaryString(std::int32_t value)
{
    return BinaryDigits<std::string>(value);
}

std::wstring ToBinaryWString(std::int32_t value)
{
    return BinaryDigits<std::wstring>(value);
}

} // namespace kez::utils

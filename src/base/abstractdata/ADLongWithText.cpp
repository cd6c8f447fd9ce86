#include "base/abstractdata/ADLongWithText.h"

#include <sstream>

std::wostream& KezAD::ADValueTraits<CLongWithText>::Write(std::wostream& os, const CLongWithText& v)
{
    // Built apart so that a field width applies to the whole "number/text", not to the number.
    std::wostringstream text;
    text.copyfmt(os);
    text.width(0);
    text << v.GetNumber() << L'/' << v.GetText();
    return os << text.str();
}

std::wistream& KezAD::ADValueTraits<CLongWithText>::Read(std::wistream& is, AD<CLongWithText>& holder)
{
    LONG number = 0;
    is >> number;
    if (is.fail())
        return is;
    if (is.peek() != L'/') {
        is.setstate(std::ios_base::failbit);
        return is;
    }
    is.get();
    std::wstring text;
    is >> text;
    if (!is.fail())
        holder.Set(CLongWithText(number, text));
    return is;
}

#pragma once

// Short forms of a value's text, stream form and read-back, for table-driven cases.

#include "base/abstractdata/AD.h"

#include <sstream>
#include <string>

namespace kez::test {

template <class T> std::wstring TextOf(const AD<T>& holder)
{
    std::wstring text;
    return holder.GetText(text);
}

template <class T> std::wstring Written(const AD<T>& holder)
{
    std::wostringstream os;
    KezAD::WriteValue(&holder, os);
    return os.str();
}

// Reads text into the holder; true when the stream did not fail.
template <class T> bool ReadInto(AD<T>& holder, const std::wstring& text)
{
    std::wistringstream is(text);
    KezAD::ReadValue(&holder, is);
    return !is.fail();
}

} // namespace kez::test

#pragma once

#include "base/abstractdata/Row.h"

#include <string>

// The row's text in the column; empty when it has none.
inline std::wstring TextOf(const CRow& row, unsigned int columnId)
{
    const AD<std::wstring>* text = row.GetColumnHolder<std::wstring>(columnId);
    return text && text->Get() ? *text->Get() : std::wstring();
}

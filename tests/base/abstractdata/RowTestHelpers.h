#pragma once

// What the tests of the rows share: a column's text, the row files' object and the heap in use.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/UUID.h"

#include <malloc.h>

#include <cstddef>
#include <string>

// The text of the row's column.
inline std::wstring TextOf(const CRow& row, unsigned int columnId)
{
    std::wstring text;
    return KezAD::GetText(row.FindValue(columnId), text);
}

// The cached name a row files column refers to; null without one.
inline const ADpMT<std::wstring>* Referenced(const CRow& row, unsigned int columnId)
{
    auto* holder = dynamic_cast<CRowFiles::CNameReference*>(row.FindValue(columnId));
    return holder ? holder->Get() : nullptr;
}

// The object the row files of the tests describe.
inline const CUUID& ObjectId()
{
    static const CUUID s_id("49DEE533-C6FB-4837-9841B0BF403E0C89");
    return s_id;
}

// The bytes the heap has handed out and not taken back.
inline std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

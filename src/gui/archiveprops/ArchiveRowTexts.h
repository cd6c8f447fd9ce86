#pragma once

#include "base/abstractdata/RowFiles.h"

#include <string>

namespace kez::archiveprops {

// The archive's type name of an archive-object row (column 27); "N/A" without one.
inline std::wstring ArchiveRowTypeText(const CRowFiles* row)
{
    const AD<std::wstring>* value = row ? row->GetColumnHolder<std::wstring>(CRowFiles::eColTypeNameText) : nullptr;
    return value && value->Get() ? *value->Get() : std::wstring(L"N/A");
}

} // namespace kez::archiveprops

#pragma once

#include "base/abstractdata/ArchiveRowTexts.h"
#include "base/abstractdata/RowFiles.h"

#include <string>

namespace kez::archiveprops {

// The archive's type name of an archive-object row (column 27); "N/A" without one.
inline std::wstring ArchiveRowTypeText(const CRowFiles* row)
{
    return row ? GetArchiveTypeNameText(*row) : std::wstring(L"N/A");
}

} // namespace kez::archiveprops

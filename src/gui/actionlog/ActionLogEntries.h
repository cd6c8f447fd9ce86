#pragma once

#include "base/abstractdata/RowFiles.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/platform/ui/ListViewDefs.h"

#include <cstddef>
#include <string>

// The text of the row's name column; empty without one.
inline std::wstring NameOf(const CRowFiles& row)
{
    return row.HasColumn(CRowFiles::eColName) ? row.GetName().GetText() : std::wstring();
}

// The entry of the window's focused list item; null when no item has the focus.
inline CDlgActionLog::CRowForActionLog* FocusedEntry(CDlgActionLog& window)
{
    const int index = window.GetList().GetNextItem(-1, LVNI_FOCUSED);
    return index >= 0 ? window.GetEntryAt(static_cast<std::size_t>(index)) : nullptr;
}

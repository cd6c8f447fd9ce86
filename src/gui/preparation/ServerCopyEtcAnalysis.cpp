#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"

namespace NVServerCopyEtcAnalysis {

CRowWarning::CRowWarning(const std::wstring& message, HTREEITEM item) : m_treeItem(item)
{
    AddColumn<std::wstring>(kColMessage, message);
}

std::wstring CRowWarning::GetMessage() const
{
    return HasColumn(kColMessage) ? GetColumn<std::wstring>(kColMessage) : std::wstring();
}

void CRowWarning::SetTextColor(unsigned long color)
{
    SetColor(CVListCtrlColor(color, true), 0, CVListCtrlColorInfo::kTextColor);
}

} // namespace NVServerCopyEtcAnalysis

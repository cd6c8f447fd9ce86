/*
 * Builds one list row by adding the given strings as consecutive columns, then a fixed fixability
 * value and two background colours. An empty vector, as CreateNew passes, still gives a row with
 * the fixability column and colours, while Clone keeps the strings as well.
 */
#include "gui/monitor/checkserver/RowTavikError.h"

#include "base/abstractdata/ADNumbers.h"
#include "gui/monitor/checkserver/CheckResultTexts.h"
#include "gui/platform/ui/GdiDefs.h"

CRowTavikError::CRowTavikError(const std::vector<std::wstring>& values)
{
    using namespace kez::checkserver;
    for (std::size_t i = 0; i < values.size(); ++i)
        AddColumn(kColTavikFirst + static_cast<unsigned>(i), values[i]);
    AddColumn(kColFixable, static_cast<int>(eFixDeleteOnly));
    CColorable::SetColor(CVListCtrlColor(RGB(205, 205, 205), true), 0, CVListCtrlColorInfo::kBackgroundColor);
    CColorable::SetColor(CVListCtrlColor(FixableColor(eFixDeleteOnly), true), kColFixable,
                         CVListCtrlColorInfo::kBackgroundColor);
}

CRow* CRowTavikError::CreateNew() const
{
    return new CRowTavikError({});
}

CRow* CRowTavikError::Clone() const
{
    return new CRowTavikError(*this);
}

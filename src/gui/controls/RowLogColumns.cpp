#include "base/abstractdata/RowLog.h"
#include "base/abstractdata/RowLogTexters.h"
#include "gui/controls/VListCtrl.h"

#include <cstdint>

namespace {

struct SLogColumn
{
    CRowLog::EColumn id;
    const wchar_t* name;
    std::uint32_t width;
    bool removable;
    const KezAD::ADTexterBase& texter;
    const KezAD::ADLesserBase& lesser;
};

} // namespace

bool CRowLog::DefineListColumns(CVListCtrl* list)
{
    if (!list || !list->GetSafeHwnd())
        return false;

    static const ADTexter<CTimeVQZA, ADTexterEventTime> s_timeTexter;
    static const ADTexter<unsigned int, ADTexterDataLogEvent> s_eventTexter;
    static const ADLesser<std::wstring, ADLesserDataCaseRegarding> s_noCaseLesser(ADLesserDataCaseRegarding(true));
    const KezAD::ADTexterBase& plainTexter = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainLesser = KezAD::GetPlainLesser();

    // In definition order; the hidden ones follow the shown ones.
    const SLogColumn columns[] = {
        {eColTime, L"Time", 120, true, s_timeTexter, plainLesser},
        {eColEvent, L"Event", 60, false, s_eventTexter, plainLesser},
        {eColThread, L"Thread", 50, true, plainTexter, plainLesser},
        {eColServer, L"Server", 140, true, plainTexter, s_noCaseLesser},
        {eColCause, L"Cause", 650, false, plainTexter, s_noCaseLesser},
        {eColDetail, L"Detail", 70, true, plainTexter, plainLesser},
        {eColSessionID, L"Session ID", 70, true, plainTexter, plainLesser},
        {eColApplication, L"Application", 70, true, plainTexter, s_noCaseLesser},
        {eColClientVersion, L"Client version", 70, true, plainTexter, plainLesser},
        {eColServerVersion, L"Server version", 70, true, plainTexter, plainLesser},
    };

    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const SVListCtrlColumn common;
    CVListCtrl::ColumnDefinitions definitions;
    definitions.reserve(std::size(columns));
    for (const SLogColumn& column : columns) {
        const auto id = static_cast<std::int32_t>(column.id);
        definitions.emplace_back(
            id, SVListCtrlColumn(id, column.name, column.width, SVListCtrlColumn::kAlignLeft, column.removable,
                                 SVListCtrlColumnADInfo(column.texter, nullTexter, L"N/A"),
                                 SVListCtrlColumnNullInfo(column.lesser, nullLesser), common.m_bOwnTextColor,
                                 common.m_uiTextColor, common.m_bOwnBackgroundColor, common.m_uiBackgroundColor,
                                 common.m_bShadeAsSortColumn, common.m_bShadeAlternateRows, common.m_bSortable));
    }

    list->SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    list->SetColumns(definitions);
    for (const EColumn shown : {eColTime, eColEvent, eColThread, eColServer, eColCause, eColDetail})
        list->DisplayColumn(static_cast<std::int32_t>(shown), false);
    return true;
}

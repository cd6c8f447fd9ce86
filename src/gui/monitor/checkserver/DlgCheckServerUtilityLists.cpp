// The check-server utility's two result lists: their rows and columns, fixability, details,
// context menus, "Remove fixed" and the export.

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUUID.h"
#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/deploy/xml/DbErrorDetailValue.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsLogging.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/SafeFile.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/ActionLogWorkerRestoreRowFiles.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/VFileDialog.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/monitor/checkserver/CheckListExport.h"
#include "gui/monitor/checkserver/DlgCheckServerUtility.h"
#include "gui/monitor/checkserver/RowTavikError.h"
#include "gui/monitor/checkserver/threads/VThreadCheckServerCoordinator.h"
#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/HeaderCtrl.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/Ole.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"

#include <QCursor>
#include <QFontMetrics>
#include <QWidget>

#include <filesystem>

using namespace kez::checkserver;

namespace {

constexpr int kBackground = CVListCtrlColorInfo::kBackgroundColor;

// The chooser is a function-local static, created on first use and shared by all windows. While it
// is empty, ChooseExportPath shows the real file dialog.
CDlgCheckServerUtility::ExportPathChooser& ExportChooser()
{
    static CDlgCheckServerUtility::ExportPathChooser chooser;
    return chooser;
}

// A Yes/No text of the "Fixed" column.
struct ADTexterDataFixedYesNo
{
    // Both branches assign a literal, so out is overwritten whatever it held before.
    std::wstring& GetText(std::wstring& out, const bool& fixed) const
    {
        out = fixed ? L"Yes" : L"No";
        return out;
    }
};

// Gives a cell's text the way the list shows it: the column's own texter formats the value, also
// for a missing one, so "N/A" or "No" can come back. Without such a column the value formats
// itself, and with neither the text stays empty.
std::wstring CellText(const CVListCtrl& list, const CRow& row, unsigned columnId)
{
    std::wstring text;
    const SVListCtrlColumn* column = list.GetColumn(static_cast<std::int32_t>(columnId));
    const KezAD::ADBase* value = row.FindValue(columnId);
    if (column)
        column->m_ValueText.GetText(text, value, value != nullptr);
    else if (value)
        value->GetText(text);
    return text;
}

// A missing column and a column holding null both read as 0. A caller that must tell a missing
// column apart passes present, which is true as soon as the column exists, even with a null value.
int IntColumn(const CRow& row, unsigned columnId, bool* present = nullptr)
{
    const AD<int>* holder = row.GetColumnHolder<int>(columnId);
    if (present)
        *present = holder != nullptr;
    return holder && holder->Get() ? *holder->Get() : 0;
}

} // namespace

void CDlgCheckServerUtility::SetExportPathChooser(ExportPathChooser chooser)
{
    ExportChooser() = std::move(chooser);
}

// ---- Setting up ----

void CDlgCheckServerUtility::SetUpObjectsList()
{
    m_lcObjects.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    m_lcObjects.SetExtendedStyle(m_lcObjects.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const SVListCtrlColumnNullInfo plainOrder(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumnNullInfo nameOrder(
        ADLesser<CTextWithUShort, ADLesserDataCaseRegarding>(ADLesserDataCaseRegarding(true)),
        KezAD::GetGlobalDefaultNullLesser());
    const KezAD::ADTexterNull na(L"N/A");
    const SVListCtrlColumn common;
    // Builds one column definition together with its id. The last parameter is the text shown for
    // a missing value, "N/A" unless the caller gives another.
    const auto column = [&](std::int32_t id, const wchar_t* title, std::uint32_t width, bool right,
                            const KezAD::ADTexterBase& texter, const SVListCtrlColumnNullInfo& order,
                            const wchar_t* missing = L"N/A") {
        return std::make_pair(
            id, SVListCtrlColumn(id, title, width, right ? SVListCtrlColumn::kAlignRight : SVListCtrlColumn::kAlignLeft,
                                 id != CRowFiles::eColName, SVListCtrlColumnADInfo(texter, na, missing), order, false,
                                 common.m_uiTextColor, false, common.m_uiBackgroundColor, true, true, true));
    };
    const ADTexter<int, ADTexterDataTypeOfCheck> kindTexter;
    const ADTexter<int, ADTexterDataFixable> fixableTexter;
    const ADTexter<bool, ADTexterDataFixedYesNo> fixedTexter;
    CVListCtrl::ColumnDefinitions columns;
    columns.push_back(column(CRowFiles::eColName, L"File", 155, false, plain, nameOrder));
    columns.push_back(column(CRowFiles::eColTypeName, L"Type", 65, false, plain, plainOrder));
    columns.push_back(column(CRowFiles::eColSizeAndType, L"Size", 65, true, plain, plainOrder));
    columns.push_back(column(kColKindOfCheck, L"Error type", 80, false, kindTexter, plainOrder));
    columns.push_back(column(kColErrorText, L"Error string", 170, false, plain, plainOrder));
    columns.push_back(column(kColErrorCode, L"Error code", 85, false, plain, plainOrder));
    columns.push_back(column(kColFixable, L"Fixable", 80, false, fixableTexter, plainOrder));
    // A row gets this column only once a repair has been tried, which is how ShowObjectDetails
    // recognises a try. Until then the missing value reads "No" instead of "N/A".
    columns.push_back(column(kColFixed, L"Fixed", 45, false, fixedTexter, plainOrder, L"No"));
    columns.push_back(column(kColFixErrorText, L"Fix error string", 98, true, plain, plainOrder));
    columns.push_back(column(kColFixErrorCode, L"Fix error code", 85, true, plain, plainOrder));
    columns.push_back(column(CRowFiles::eColUUID, L"UUID", 140, false, plain, plainOrder));
    columns.push_back(column(kColOtherObject, L"UUID of folder", 140, true, plain, plainOrder));
    columns.push_back(column(CRowFiles::eColChecksum, L"Checksum", 120, false, plain, plainOrder));
    m_lcObjects.SetColumns(columns);
    // Ten of the thirteen defined columns are displayed here, in this order. The two UUID columns
    // and the checksum are defined but not put on display by this loop.
    for (const std::int32_t id :
         {static_cast<std::int32_t>(CRowFiles::eColName), static_cast<std::int32_t>(CRowFiles::eColTypeName),
          static_cast<std::int32_t>(CRowFiles::eColSizeAndType), static_cast<std::int32_t>(kColKindOfCheck),
          static_cast<std::int32_t>(kColErrorText), static_cast<std::int32_t>(kColErrorCode),
          static_cast<std::int32_t>(kColFixable), static_cast<std::int32_t>(kColFixed),
          static_cast<std::int32_t>(kColFixErrorText), static_cast<std::int32_t>(kColFixErrorCode)})
        m_lcObjects.DisplayColumn(id, false);
    m_lcObjects.SortByColumn(CRowFiles::eColName, false, false, false, true);
    // The small image list has to be the tree's icons, because AddCheckRow gives each row an index
    // for its object type. If the application or its icons are not available, the list simply gets
    // no image list.
    if (CWinApp* app = AfxGetApp())
        if (auto* kezApp = dynamic_cast<CKezDbManagerApp*>(app))
            if (CImageList* icons = kezApp->GetCImageListOfTreeIcons())
                m_lcObjects.SetImageList(icons, LVSIL_SMALL);
    m_lcTavik.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
}

// Rebuilds the Tavik list from a table whose first row holds the column titles and whose other
// rows hold one error each. A table of five rows with three titles gives four columns, the three
// plus "Fixable", and four list rows. An empty table only clears the rows; columns and title map
// stay as they were.
void CDlgCheckServerUtility::FillTavikErrorList(const std::vector<std::vector<std::wstring>>& table)
{
    m_lcTavik.DeleteAllRows(true, true);
    m_lcTavik.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    if (table.empty())
        return;
    m_mapTavikTitles.clear();
    const KezAD::ADTexterNull na(L"N/A");
    const SVListCtrlColumnNullInfo plainOrder(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    const SVListCtrlColumn common;
    const auto column = [&](std::int32_t id, const std::wstring& title, std::uint32_t width,
                            const KezAD::ADTexterBase& texter) {
        return std::make_pair(id, SVListCtrlColumn(id, title, width, SVListCtrlColumn::kAlignLeft, true,
                                                   SVListCtrlColumnADInfo(texter, na, L"N/A"), plainOrder, false,
                                                   common.m_uiTextColor, false, common.m_uiBackgroundColor, true, true,
                                                   true));
    };
    CVListCtrl::ColumnDefinitions columns;
    std::vector<std::int32_t> order;
    const std::vector<std::wstring>& names = table.front();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Ids run upwards from kColTavikFirst in the order of the titles, so the title at position
        // 2 gets kColTavikFirst + 2.
        const auto id = static_cast<std::int32_t>(kColTavikFirst + i);
        columns.push_back(column(id, names[i], 50, KezAD::GetPlainTexter()));
        // ShowTavikDetails walks this map to find the columns. It is keyed by title, so if a title
        // occurs twice the later id replaces the earlier one.
        m_mapTavikTitles[names[i]] = id;
        order.push_back(id);
    }
    const ADTexter<int, ADTexterDataFixable> fixableTexter;
    columns.push_back(column(static_cast<std::int32_t>(kColFixable), L"Fixable", 80, fixableTexter));
    m_mapTavikTitles[L"Fixable"] = static_cast<std::int32_t>(kColFixable);
    order.push_back(static_cast<std::int32_t>(kColFixable));
    m_lcTavik.SetExtendedStyle(m_lcTavik.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    // The titles come with the data and may differ from the last run, so the old columns go before
    // the new ones are set.
    m_lcTavik.RemoveAllColumns();
    m_lcTavik.SetColumns(columns);
    for (const std::int32_t id : order)
        m_lcTavik.DisplayColumn(id, false);
    CVListCtrl::Rows rows;
    // Starts at 1 because row 0 was used for the titles. The rows are handed to the list as raw
    // pointers and nothing here deletes them afterwards.
    for (std::size_t r = 1; r < table.size(); ++r)
        rows.push_back(new CRowTavikError(table[r]));
    m_lcTavik.AddRows(rows, true, false, true);
    m_lcTavik.AutoSizeColumns(-1, true, true);
}

// ---- Rows ----

int CDlgCheckServerUtility::GetFixable(const CRow& row) const
{
    // Fixability is worked out afresh from the error kind, the error detail and the features of
    // the server's version, not read from the stored kColFixable column. m_version must therefore
    // already describe the server under check when rows are added or filtered.
    CVDBConstants::DBERROR::Detail detail;
    int kind = 0;
    GetDBErrorDetail(row, &detail, &kind);
    return FixabilityOf(kind, detail, Feature7OfServerUnderCheck());
}

bool CDlgCheckServerUtility::Feature7OfServerUnderCheck() const
{
    return CKezDbI::Supports(m_version, CKezDbI::eFeatureCheckServer, nullptr);
}

// Colours by the value stored in kColFixable, so that column has to be set first; without it the
// colour for 0 is used. Rows that cannot carry colours are left alone.
void CDlgCheckServerUtility::ColorizeFixableColumn(CRow& row)
{
    auto* colorable = dynamic_cast<CRowForVListCtrl*>(&row);
    if (!colorable)
        return;
    colorable->SetColor(CVListCtrlColor(FixableColor(IntColumn(row, kColFixable)), true), kColFixable, kBackground);
}

// The return value says whether a repair result is stored, and fixed says what it is. For a row
// without a result both are false, so callers that ignore the return value treat it as not fixed.
bool CDlgCheckServerUtility::GetIsFixed(const CRow& row, bool& fixed)
{
    const AD<bool>* holder = row.GetColumnHolder<bool>(kColFixed);
    if (!holder || !holder->Get()) {
        fixed = false;
        return false;
    }
    fixed = *holder->Get();
    return true;
}

// Either output may be null when the caller does not need it. A row without the wanted column is
// reported as an error, and the output still gets a usable default: an empty detail or kind 0.
void CDlgCheckServerUtility::GetDBErrorDetail(const CRow& row, CVDBConstants::DBERROR::Detail* detail, int* kind)
{
    if (detail) {
        const AD<SDbErrorDetail>* holder = row.GetColumnHolder<SDbErrorDetail>(kColErrorCode);
        if (!holder)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        *detail = holder && holder->Get() ? holder->Get()->detail : CVDBConstants::DBERROR::Detail();
    }
    if (kind) {
        bool present = false;
        *kind = IntColumn(row, kColKindOfCheck, &present);
        if (!present)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    }
}

// The return value counts the rows walked, while rows receives only those that may be repaired or
// deleted. With five rows selected, two of them above eFixDeleteOnly, the result is 5 and rows
// gets three pointers. The pointers still belong to the list, so they are good only while those
// rows stay in it.
std::size_t CDlgCheckServerUtility::GetLCEntries(Rows& rows, bool selectedOnly, bool countOnly) const
{
    // The caller should pass an empty vector. A filled one is reported, but its entries are kept
    // and new ones are appended.
    if (!rows.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (m_lcObjects.GetRowCount() == 0)
        return 0;
    // Counting the whole list needs no walk. Counting the selection still goes through the loop
    // below.
    if (countOnly && !selectedOnly)
        return m_lcObjects.GetRowCount();
    std::size_t walked = 0;
    const auto take = [&](std::uint64_t index) {
        ++walked;
        auto* row = dynamic_cast<CRowFilesForVListCtrlCoIS*>(m_lcObjects.GetRowAt(index));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            return;
        }
        // The comparison relies on the order of the fixability constants: everything up to
        // eFixDeleteOnly is taken. When only counting, the fixability is not computed at all.
        if (!countOnly && GetFixable(*row) <= eFixDeleteOnly)
            rows.push_back(row);
    };
    if (selectedOnly) {
        // GetNextItem searches after the index it is given, so -1 begins at the top and passing
        // the last hit moves on. It returns -1 when no selected row is left.
        for (int i = m_lcObjects.GetNextItem(-1, LVNI_SELECTED); i != -1; i = m_lcObjects.GetNextItem(i, LVNI_SELECTED))
            take(static_cast<std::uint64_t>(i));
    } else {
        for (std::uint64_t i = 0; i < m_lcObjects.GetRowCount(); ++i)
            take(i);
    }
    return walked;
}

// Reduces rows to those an automatic repair should still handle. With one untried, one failed and
// one fixed row, all automatically fixable, withFailed false keeps only the untried row and true
// keeps the failed one as well. An empty vector is reported as an error, so callers check for that
// first.
std::size_t CDlgCheckServerUtility::FilterOutAutomaticallyFixableAndNotFixedRows(Rows& rows, bool withFailed) const
{
    if (rows.empty()) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return 0;
    }
    Rows kept;
    for (CRowFilesForVListCtrlCoIS* row : rows) {
        const int fixable = GetFixable(*row);
        // A single row beyond eFixDeleteOnly ends the filtering with 0 and leaves rows exactly as
        // passed in. Rows collected by GetLCEntries have already passed this same test.
        if (fixable > eFixDeleteOnly)
            return 0;
        bool fixed = false;
        GetIsFixed(*row, fixed);
        // A stored fix error code marks a repair that was tried and failed.
        if (fixable == eFixAutomatically && !fixed && (withFailed || !row->HasColumn(kColFixErrorCode)))
            kept.push_back(row);
    }
    rows = std::move(kept);
    return rows.size();
}

// Returns true when no automatically fixable row is still waiting for its first repair. Failed
// repairs do not make it false; they are only counted in toRefix. Two untried rows and one failed
// give toFix 2, toRefix 1 and false, while the failed row alone gives 0, 1 and true.
bool CDlgCheckServerUtility::OnlyManuallyOrNotFixableOrFixedEntries(const Rows& rows, long* toFix, long* toRefix) const
{
    if (rows.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    long fix = 0;
    long refix = 0;
    for (const CRowFilesForVListCtrlCoIS* row : rows) {
        if (GetFixable(*row) != eFixAutomatically)
            continue;
        bool fixed = false;
        GetIsFixed(*row, fixed);
        if (fixed)
            continue;
        if (!row->HasColumn(kColFixErrorCode)) {
            ++fix;
            // With no counts asked for, the first untried row settles the answer, so the rest need
            // not be looked at.
            if (!toFix && !toRefix)
                return false;
        } else {
            ++refix;
        }
    }
    if (toFix)
        *toFix = fix;
    if (toRefix)
        *toRefix = refix;
    return fix == 0;
}

// The row is completed before it goes to the list: colour, fixability, fixability colour, icon.
// The fixability must precede ColorizeFixableColumn, which reads it from the row. Message kinds
// without a case of their own, among them 0, get the grey set at the start.
void CDlgCheckServerUtility::AddCheckRow(CRowFilesForVListCtrlCoIS* row, WPARAM messageKind, bool updateCount)
{
    COLORREF color = RGB(205, 205, 205);
    switch (messageKind) {
    case 4:
        color = RGB(255, 175, 0);
        break;
    case 7:
        color = RGB(255, 0, 101);
        break;
    case 10:
        color = RGB(102, 102, 255);
        break;
    case 13:
        color = RGB(255, 255, 63);
        break;
    case 16:
    case 19:
        color = RGB(255, 0, 0);
        break;
    default:
        break;
    }
    row->SetColor(CVListCtrlColor(color, true), 0, kBackground);
    // A fixability the row already carries is kept; only a row without one gets the computed
    // value.
    if (!row->HasColumn(kColFixable))
        row->SetOrAddValue(kColFixable, AD<int>(GetFixable(*row)));
    ColorizeFixableColumn(*row);
    row->SetImageSmall(kez::explore::GetImageIndexForObjectType(row->GetType()));
    m_lcObjects.AddRow(row, updateCount, false, false);
}

// One object can give up to three rows, one each for kinds 1, 2 and 3. An object of size 0 with
// checksum "11" and no creation date gives all three, unless checksum 11 is ignored. Each row also
// raises the counter of its kind.
bool CDlgCheckServerUtility::InspectSearchRow(const CRowFiles& source)
{
    // Registered before any of the early returns, so the coordinator learns of every listed
    // object, including those without a finding and those of types 1 and 2.
    if (m_pCoordinator)
        m_pCoordinator->AddUUIDToCheck(source.GetUUID(), source.GetType());
    const unsigned short type = source.GetType();
    // Objects of these two types are not tested for size, checksum or dates.
    if (type == 1 || type == 2)
        return true;
    const std::uint64_t size = source.GetSizeAndType().m_ui64Size;
    const CCRC64& checksum = source.GetChecksum();
    const bool nullChecksum = checksum.IsNull();
    // The comparison is made on the text form of the checksum. A null checksum is excluded first,
    // so the findings for a null checksum and for checksum 11 never apply to the same object.
    const bool checksum11 = !nullChecksum && KezUtilities::CRC64ToString(checksum) == L"11";
    const bool noCreated = source.GetDateCreated().GetTime() == 0;
    const bool noModified = source.GetDateModified().GetTime() == 0;
    // The usual case of an object with nothing to report leaves here, before any row is built.
    // Checksum 11 goes on even when it is ignored; the option is looked at further down.
    if (size != 0 && !nullChecksum && !checksum11 && !noCreated && !noModified)
        return true;

    // Adds one finding as a new row copied from the source, and returns false if the row could not
    // be allocated, which ends the inspection. The list receives the row through AddCheckRow.
    const auto add = [&](int kind, const std::wstring& text) {
        auto* row = new (std::nothrow)
            CRowFilesForVListCtrlCoIS(source.GetServerIndex(), source.GetUUID(), std::wstring(), type, size, false);
        if (!row)
            return false;
        row->UpdateFrom(source, false);
        row->SetOrAddValue(kColErrorText, AD<std::wstring>(text));
        // There is no database error behind these findings, but the column must exist: GetFixable
        // reads it through GetDBErrorDetail, which reports a missing one as an error.
        row->SetOrAddValue(kColErrorCode, AD<SDbErrorDetail>(SDbErrorDetail()));
        row->SetOrAddValue(kColKindOfCheck, AD<int>(kind));
        AddCheckRow(row, 0, false);
        IncrementNumOfErrors(kind);
        return true;
    };
    // Size and checksum share one row of kind 1. If both are missing, the text becomes "Checksum
    // is 0 + Size is 0"; if only the size is 0, the separator is left out.
    if (size == 0 || nullChecksum) {
        std::wstring text;
        if (nullChecksum)
            text = L"Checksum is 0";
        if (size == 0)
            text += std::wstring(text.empty() ? L"" : L" + ") + L"Size is 0";
        if (!add(1, text))
            return false;
    }
    // The order of the conditions matters: add is reached only for a checksum 11 that is not
    // ignored, and the function gives up only if that add fails.
    if (checksum11 && GetOptionValue(eOptIgnoreChecksum11) != 1 && !add(2, L"Checksum is 11"))
        return false;
    if (noCreated || noModified) {
        std::wstring text;
        if (noCreated)
            text = L"Create date is 0";
        if (noModified)
            text += std::wstring(text.empty() ? L"" : L" + ") + L"Modified date is 0";
        if (!add(3, text))
            return false;
    }
    return true;
}

// ---- Details ----

void CDlgCheckServerUtility::ShowObjectDetails()
{
    // Details are shown for exactly one selected row. No selection or several clear the text.
    if (m_lcObjects.GetSelectedCount() != 1) {
        SetInfoText(L"");
        return;
    }
    const int index = m_lcObjects.GetNextItem(-1, LVNI_SELECTED);
    const CRowForVListCtrl* row = index >= 0 ? m_lcObjects.GetRowAt(static_cast<std::uint64_t>(index)) : nullptr;
    // The cast also yields null for a null row, so this covers a missing index as well as a row of
    // another type. The text shown before stays in that case.
    if (!dynamic_cast<const CRowFiles*>(row)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    SObjectDetails details;
    details.name = CellText(m_lcObjects, *row, CRowFiles::eColName);
    details.kindText = CellText(m_lcObjects, *row, kColKindOfCheck);
    details.errorText = CellText(m_lcObjects, *row, kColErrorText);
    details.errorCode = CellText(m_lcObjects, *row, kColErrorCode);
    details.kind = IntColumn(*row, kColKindOfCheck);
    details.fixable = IntColumn(*row, kColFixable);
    details.tried = row->HasColumn(kColFixed);
    GetIsFixed(*row, details.fixed);
    details.fixErrorCode = CellText(m_lcObjects, *row, kColFixErrorCode);
    details.fixErrorText = CellText(m_lcObjects, *row, kColFixErrorText);
    SetInfoText(ObjectDetailsText(details));
}

void CDlgCheckServerUtility::ShowTavikDetails()
{
    // Cleared first, so each early return below leaves the text empty instead of showing the
    // details of an earlier selection.
    SetInfoText(L"");
    if (m_lcTavik.GetSelectedCount() != 1)
        return;
    const int index = m_lcTavik.GetNextItem(-1, LVNI_SELECTED);
    const auto* row = index >= 0
                          ? dynamic_cast<const CRowTavikError*>(m_lcTavik.GetRowAt(static_cast<std::uint64_t>(index)))
                          : nullptr;
    if (!row)
        return;
    QWidget* widget = GetWidget();
    const QFontMetrics metrics(widget ? widget->font() : QFont());
    std::vector<STavikDetailsEntry> entries;
    // The map is sorted by title, so the entries appear in title order and not in the order of the
    // list's columns.
    for (const auto& [title, id] : m_mapTavikTitles) {
        STavikDetailsEntry entry;
        entry.title = title;
        // The title is measured with its colon in the window's font, because the tab stops after
        // it depend on the width it really takes up.
        entry.tabStops = TabStopsForWidth(metrics.horizontalAdvance(QString::fromStdWString(title + L":")));
        const auto columnId = static_cast<unsigned>(id);
        const KezAD::ADBase* value = row->FindValue(columnId);
        entry.hasValue = value != nullptr && !value->IsNull();
        // The "Fixable" entry gets an instruction in place of the cell's text. An entry without a
        // value keeps an empty text and is marked by hasValue.
        if (entry.hasValue)
            entry.value = columnId == kColFixable
                              ? L"Delete or fix manually with Tavik Client Applications using provided information"
                              : CellText(m_lcTavik, *row, columnId);
        entries.push_back(entry);
    }
    SetInfoText(TavikDetailsText(entries));
}

// ---- List notifications ----

void CDlgCheckServerUtility::ShowLists(int tab)
{
    // The hidden list is disabled too, so it cannot take the keyboard focus, and the details text
    // is switched to the selection of the list now shown.
    const bool objects = tab == 0;
    m_lcObjects.ShowWindow(objects ? SW_SHOW : SW_HIDE);
    m_lcObjects.EnableWindow(objects ? TRUE : FALSE);
    m_lcTavik.ShowWindow(objects ? SW_HIDE : SW_SHOW);
    m_lcTavik.EnableWindow(objects ? FALSE : TRUE);
    if (objects)
        ShowObjectDetails();
    else
        ShowTavikDetails();
}

void CDlgCheckServerUtility::OnSelchangeTab()
{
    const int tab = m_tab.GetCurSel();
    // With no tab selected GetCurSel gives -1, and the lists then stay as they are.
    if (tab == 0 || tab == 1)
        ShowLists(tab);
}

void CDlgCheckServerUtility::OnSelchangeTabNotify(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    OnSelchangeTab();
}

void CDlgCheckServerUtility::OnClickLcObjects(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    ShowObjectDetails();
}

void CDlgCheckServerUtility::OnItemChangedLcObjects(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    // Selecting with the keyboard changes items without a click, so the details are refreshed from
    // here as well.
    ShowObjectDetails();
}

void CDlgCheckServerUtility::OnClickLcTavikErrors(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    ShowTavikDetails();
}

void CDlgCheckServerUtility::OnDblclkLcObjects(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (IsCoordinatorThreadActive() || m_lcObjects.GetSelectedCount() != 1)
        return;
    // A double click on the empty area arrives with item -1 and is ignored. Without notification
    // data the single selected row is used instead.
    const auto* activate = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    if (activate && activate->iItem < 0)
        return;
    const int index = activate ? activate->iItem : m_lcObjects.GetNextItem(-1, LVNI_SELECTED);
    auto* row = dynamic_cast<CRowFiles*>(m_lcObjects.GetRowAt(static_cast<std::uint64_t>(index)));
    if (!row)
        return;
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPropertiesOfRow(this, row);
}

void CDlgCheckServerUtility::OnRclickLcObjects(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    ShowObjectDetails();
    // The cursor position is in screen coordinates, which TrackPopupMenu expects, so nothing has
    // to be converted.
    const QPoint at = QCursor::pos();
    ShowContextMenuFor(m_lcObjects, CPoint(at.x(), at.y()));
}

void CDlgCheckServerUtility::OnRclickLcTavikErrors(NMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    const QPoint at = QCursor::pos();
    ShowContextMenuFor(m_lcTavik, CPoint(at.x(), at.y()));
}

// ---- Context menus ----

void CDlgCheckServerUtility::OnContextMenu(CWnd* pWnd, CPoint point)
{
    // A mouse click on a list opens its menu through the list's right-click notification.
    if (point.x != -1 || point.y != -1)
        return;
    // Only requests from the keyboard get here, with the point (-1, -1). The message may name the
    // dialog instead of the list, hence the second look at the focus.
    if (pWnd == &m_lcObjects || CWnd::GetFocus() == &m_lcObjects)
        ShowContextMenuFor(m_lcObjects, point);
    else if (pWnd == &m_lcTavik || CWnd::GetFocus() == &m_lcTavik)
        ShowContextMenuFor(m_lcTavik, point);
}

void CDlgCheckServerUtility::ShowContextMenuFor(CVListCtrl& list, CPoint point)
{
    // No menu is offered during a check or a repair, since its commands work on rows the running
    // threads may still report about.
    if (IsRunActive())
        return;
    // Finds a place for a menu opened by keyboard: 4 pixels below the top of the first selected
    // row's label, or 4 below the header if nothing is selected. A label top of 60 gives the
    // client point (4, 64), which is then converted to screen coordinates.
    if (point.x == -1 && point.y == -1) {
        CPoint at(4, 4);
        const int first = list.GetNextItem(-1, LVNI_SELECTED);
        if (first >= 0) {
            // Scrolled into view first, as the rectangle read next would otherwise lie outside the
            // visible list.
            list.EnsureVisible(first, FALSE);
            RECT label{};
            list.GetItemRect(first, &label, LVIR_LABEL);
            at.y = label.top + 4;
        } else if (CHeaderCtrl* header = list.GetHeaderCtrl()) {
            RECT rect{};
            header->GetWindowRect(&rect);
            list.ScreenToClient(&rect);
            at.y = rect.bottom + 4;
        }
        list.ClientToScreen(&at);
        point = at;
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_MENU_CONTEXT))
        return;
    const int listId = &list == &m_lcObjects ? IDC_LC_OBJECTS : IDC_LC_TAVIK;
    // The resource holds the objects list's menu at position 0 and the Tavik list's at 1. The
    // popup belongs to menu, which must therefore live until TrackPopupMenu has returned.
    CMenu* popup = menu.GetSubMenu(listId == IDC_LC_OBJECTS ? 0 : 1);
    if (!popup)
        return;
    PrepareContextMenu(*popup, listId);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDlgCheckServerUtility::PrepareContextMenu(CMenu& popup, int listId) const
{
    const auto enable = [&popup](UINT id, bool on) {
        popup.EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    const CVListCtrl& list = listId == IDC_LC_OBJECTS ? m_lcObjects : m_lcTavik;
    const bool empty = list.GetRowCount() == 0;
    enable(ID_COPY_TO_CLIPBOARD, !empty);
    // The export may also write the list that is not shown, if its option is ticked, so either
    // list can enable it; WriteExportFile chooses by the same options. With an empty Tavik list in
    // front, file integrity ticked and three objects listed, export is enabled while copying is
    // greyed.
    const bool exportable = !empty || (GetOptionValue(eOptFileIntegrity) != 0 && m_lcObjects.GetRowCount() > 0) ||
                            (GetOptionValue(eOptTavikTables) != 0 && m_lcTavik.GetRowCount() > 0);
    enable(ID_EXPORT_TO_FILE, exportable);
    if (listId == IDC_LC_OBJECTS) {
        Rows selected;
        GetLCEntries(selected, true, false);
        long toFix = 0;
        long toRefix = 0;
        // The counting reports an empty vector as an error, so it is skipped when nothing
        // repairable is selected. Both counts then stay 0.
        if (!selected.empty())
            OnlyManuallyOrNotFixableOrFixedEntries(selected, &toFix, &toRefix);
        const std::wstring text = FixEntriesMenuText(toFix, toRefix);
        popup.ModifyMenu(ID_FIX_SELECTED, MF_BYCOMMAND | MF_STRING, ID_FIX_SELECTED,
                         text.empty() ? L"Nothing to fix." : text.c_str());
        enable(ID_FIX_SELECTED, !text.empty());
        const UINT count = m_lcObjects.GetSelectedCount();
        enable(ID_VERIFY_RESTORE, count > 0);
        bool properties = false;
        if (count == 1) {
            const int index = m_lcObjects.GetNextItem(-1, LVNI_SELECTED);
            const CRowForVListCtrl* row = m_lcObjects.GetRowAt(static_cast<std::uint64_t>(index));
            properties = row && IntColumn(*row, kColKindOfCheck) != 1;
        }
        enable(ID_PROPERTIES, properties);
        popup.SetDefaultItem(ID_PROPERTIES, FALSE);
    } else if (empty) {
        // Only an empty Tavik list changes this entry. Otherwise it keeps the text and state from
        // the menu resource.
        popup.ModifyMenu(ID_FIX_TAVIK, MF_BYCOMMAND | MF_STRING, ID_FIX_TAVIK, L"Nothing to fix.");
        enable(ID_FIX_TAVIK, false);
    }
}

void CDlgCheckServerUtility::OnContextMenuCommands(UINT nID)
{
    switch (nID) {
    case ID_FIX_SELECTED:
        // FixEntries gets a pointer to this member vector, not to a local one, so the rows stay
        // available after the handler has returned.
        m_vecRowsToFix.clear();
        GetLCEntries(m_vecRowsToFix, true, false);
        // Failed repairs are included, matching the menu text, which counts them too.
        if (!m_vecRowsToFix.empty())
            FilterOutAutomaticallyFixableAndNotFixedRows(m_vecRowsToFix, true);
        FixEntries(&m_vecRowsToFix, false);
        break;
    case ID_VERIFY_RESTORE:
        VerifyRestore();
        break;
    case ID_COPY_TO_CLIPBOARD:
        OnCopy(false);
        break;
    case ID_EXPORT_TO_FILE:
        OnCopy(true);
        break;
    case ID_PROPERTIES:
        OpenPropertyDialogForOneSelectedItem();
        break;
    case ID_FIX_TAVIK:
        // The Tavik repair takes no rows: null goes together with the flag set.
        FixEntries(nullptr, true);
        break;
    default:
        break;
    }
}

void CDlgCheckServerUtility::OpenPropertyDialogForOneSelectedItem()
{
    if (m_lcObjects.GetSelectedCount() != 1) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    const int index = m_lcObjects.GetNextItem(-1, LVNI_SELECTED);
    auto* row = dynamic_cast<CRowFiles*>(m_lcObjects.GetRowAt(static_cast<std::uint64_t>(index)));
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // Rows of kind 1 open their properties only when the server's version supports the
    // check-server feature.
    if (IntColumn(*row, kColKindOfCheck) == 1 && !Feature7OfServerUnderCheck())
        return;
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ShowPropertiesOfRow(this, row);
}

void CDlgCheckServerUtility::VerifyRestore()
{
    const int index = m_lcObjects.GetNextItem(-1, LVNI_SELECTED);
    if (index < 0 || !dynamic_cast<CRowFiles*>(m_lcObjects.GetRowAt(static_cast<std::uint64_t>(index)))) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // The server is looked up anew at each call, because the user may have logged out since the
    // check. 0 and kAllServers do not name a single server and count as not logged in.
    CKezDbServer* server = m_usServerUnderCheck == 0 || m_usServerUnderCheck == CCbServerBase::kAllServers
                               ? nullptr
                               : CKezDbServers::GetInstance()->GetServer(m_usServerUnderCheck);
    if (!server) {
        ::MessageBoxW(GetSafeHwnd(), L"You are not anymore logged into the server...!", nullptr, MB_OK);
        return;
    }
    if (!CKezDbServers::CheckServerRequirements(server, CKezDbServers::kRequireAdministratorsGroup)) {
        ::MessageBoxW(GetSafeHwnd(), L"You have to log on as an Administrator to be able to use 'Restore'!", nullptr,
                      MB_OK);
        return;
    }
    // The worker gets the list itself and the index of its first selected row.
    CActionLogWorkerRestoreRowFiles::OpenActionLogForSelection(m_usServerUnderCheck, &m_lcObjects, index, this, false,
                                                               nullptr);
}

// ---- "Remove fixed" ----

void CDlgCheckServerUtility::OnRemoveFixed()
{
    // The message appears only when neither list has anything to offer. An empty objects list is
    // fine as long as cleaned-up Tavik rows are waiting to be removed.
    if (m_lcObjects.GetRowCount() == 0 && !m_bTavikCleanedUp) {
        ShowAppMessageBox(L"No entry available that could be removed from the list!\nNothing to do.", L"Info",
                          MB_OK | MB_ICONINFORMATION, 0);
        return;
    }
    // Runs from the end because deleting a row moves the later ones up: with rows 1 and 2 of four
    // fixed, 2 goes first and 1 keeps its index. The test before the decrement lets the unsigned
    // index stop at 0 and skips an empty list.
    for (std::uint64_t i = m_lcObjects.GetRowCount(); i-- > 0;) {
        const CRowForVListCtrl* row = m_lcObjects.GetRowAt(i);
        bool fixed = false;
        if (row && GetIsFixed(*row, fixed) && fixed) {
            m_lcObjects.DeleteRowAt(i, true, false);
            // Keeps the count of repaired rows still listed in step with the list.
            --m_iRepairedListed;
        }
    }
    // The Tavik list has no mark per row; the flag covers the whole list, so all rows go at once
    // and the flag is reset with them.
    if (m_bTavikCleanedUp) {
        m_lcTavik.DeleteAllRows(true, true);
        m_bTavikCleanedUp = false;
    }
    EnableControls();
}

// ---- Copy and export ----

bool CDlgCheckServerUtility::ExportListCtrl(const CVListCtrl& list, std::wstring* text)
{
    // The same routine serves both targets: with text the block is appended, so several lists can
    // be joined in one file, and without it the lines go to the clipboard with their own
    // separator.
    std::vector<std::wstring> lines;
    if (!ExportLines(list, text ? kFileSeparator : kClipboardSeparator, lines))
        return false;
    if (text) {
        *text += ExportFileBlock(lines);
        return true;
    }
    const std::wstring clip = ExportClipboardText(lines);
    // Checked before the clipboard is opened, so an empty result does not erase what it holds.
    if (clip.empty())
        return true;
    // Owned by the window that has the focus, as the clipboard's other writers do.
    CWnd* focus = CWnd::GetFocus();
    if (::OpenClipboard(focus ? focus->GetSafeHwnd() : GetSafeHwnd())) {
        ::EmptyClipboard();
        // The clipboard is emptied before this, since that makes the opening window its owner, and
        // is closed afterwards so that other programs can use it again.
        SetClipboardText(clip);
        ::CloseClipboard();
    }
    return true;
}

bool CDlgCheckServerUtility::ChooseExportPath(std::wstring& path)
{
    // The logging folder is suggested only until a path has been chosen. After that OnCopy has
    // stored the last path, and it is offered again.
    if (m_strExportPath.empty()) {
        const COptionsLogging* logging = CKezDbManagerOptions::GetInstance()->GetOptionsLogging();
        std::wstring folder = logging ? logging->CopyValue<std::wstring>(COptionsLogging::idLogDir) : std::wstring();
        if (!folder.empty()) {
            if (folder.back() != L'/' && folder.back() != L'\\')
                folder += L'/';
            std::error_code error;
            // The error_code forms do not throw. The result of creating is not looked at; the test
            // that follows decides, and it also accepts a folder that was there before.
            std::filesystem::create_directories(std::filesystem::path(folder), error);
            if (std::filesystem::is_directory(std::filesystem::path(folder), error))
                m_strExportPath = folder;
        }
    }
    if (ExportChooser()) {
        // The hook receives the suggested path and may keep or replace it; its return value stands
        // for the dialog's confirmation.
        path = m_strExportPath;
        return ExportChooser()(path);
    }
    CVFileDialog dialog(FALSE, L"txt", m_strExportPath.c_str(),
                        OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ENABLESIZING | OFN_EXPLORER,
                        L"Text files (*.txt)|*.txt|CSV files (*.csv)|*.csv||", this);
    dialog.m_ofn.lpstrTitle = L"Please select the file you want to export the result to";
    // Declared out here because the dialog keeps a pointer into this string, which must stay valid
    // until DoModal has returned.
    std::wstring start;
    if (CKezDbManagerShellApp* app = GetKezDbManagerShellApp())
        start = app->GetStartupDirectory();
    if (!start.empty())
        dialog.m_ofn.lpstrInitialDir = start.c_str();
    const bool confirmed = dialog.DoModal() == IDOK;
    // A file dialog can change the working directory of the process, so it is set back to the
    // startup directory, also after a cancelled dialog.
    if (!start.empty()) {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::path(start), error);
        if (error)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    }
    if (confirmed)
        path = dialog.GetPathName();
    return confirmed && !path.empty();
}

bool CDlgCheckServerUtility::WriteExportFile(const std::wstring& path)
{
    // Takes the check boxes' present state into the option values, which are read just below.
    UpdateData(TRUE);
    std::wstring text;
    const int tab = m_tab.GetCurSel();
    // The list on the shown tab is always written, the other one only if its option is ticked.
    // With the Tavik tab in front and file integrity ticked, both go into the file, objects first.
    // A list that yields no lines adds nothing.
    if (tab == 0 || GetOptionValue(eOptFileIntegrity) != 0)
        ExportListCtrl(m_lcObjects, &text);
    if (tab == 1 || GetOptionValue(eOptTavikTables) != 0)
        ExportListCtrl(m_lcTavik, &text);
    // Written whole or not at all, so a failed write never leaves half a file behind.
    if (kez::win::SafeFile::WriteFile(std::filesystem::path(path), ExportFileBytes(text)))
        return true;
    const std::wstring message = L"Error: Export failed!\r\nCould not open/create file \"" + path + L"\".";
    ::MessageBoxW(GetSafeHwnd(), message.c_str(), nullptr, MB_OK | MB_ICONERROR);
    return false;
}

void CDlgCheckServerUtility::OnCopy(bool toFile)
{
    if (!toFile) {
        // Copying takes only the list on the shown tab, unlike the export, which can join both.
        const int tab = m_tab.GetCurSel();
        if (tab == 0)
            ExportListCtrl(m_lcObjects, nullptr);
        else if (tab == 1)
            ExportListCtrl(m_lcTavik, nullptr);
        return;
    }
    std::wstring path;
    if (!ChooseExportPath(path))
        return;
    // Remembered before writing, so the next export suggests this path even if the write fails.
    m_strExportPath = path;
    WriteExportFile(path);
}

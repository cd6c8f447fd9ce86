/*
 * Shows the internals of an archive header in two lists: the positions of its tables and the items
 * of its extended header. OnInitDialog creates the controls and columns and then calls Set, which
 * adds the rows once the sheet has the header. Set may be called again at any time: m_bFilled
 * makes it fill the lists only once. OnSetActive shows a progress text while the header is
 * awaited, and Set takes it away.
 */
#include "gui/archiveprops/PropPageArchiveDebug.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADUShort.h"
#include "base/utilities/TextConversion.h"
#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/ListViewDefs.h"

namespace {

using DebugPage = CVPropPageArchiveDebug;

// These numbers tie the cells of a row to the list columns: the row constructors and InitColumns
// must use the same ones.
constexpr std::int32_t kColName = 1;
constexpr std::int32_t kColValue = 2; // the position of a table, the text of an item
constexpr std::int32_t kColType = 3;
// Must agree with ItemTypeText, where 2 gives "Password"; Set relies on it to mask the value.
constexpr std::uint32_t kTypePassword = 2;

struct ADTexterDataXHdrType
{
    // The text goes into the caller's buffer, so the returned reference stays valid after the
    // call.
    std::wstring& GetText(std::wstring& out, const unsigned short& type) const
    {
        out = DebugPage::ItemTypeText(type);
        return out;
    }
};

void PrepareList(CVListCtrl& list)
{
    // The new styles are added to those the list already has; the list needs its window by now.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
}

} // namespace

CVPropPageArchiveDebug::CRowAddr::CRowAddr(const std::wstring& table, std::uint64_t position)
{
    AddColumn<std::wstring>(kColName, table);
    AddColumn<std::uint64_t>(kColValue, position);
}

// The type is stored as an unsigned short because the texter of the Type column is made for that
// type; the readable name is produced from the number by that texter.
CVPropPageArchiveDebug::CRowHdr::CRowHdr(std::uint16_t type, const std::wstring& name, const std::wstring& value)
{
    AddColumn<unsigned short>(kColType, type);
    AddColumn<std::wstring>(kColName, name);
    AddColumn<std::wstring>(kColValue, value);
}

CVPropPageArchiveDebug::CVPropPageArchiveDebug(CVPropSheetArchive* pSheet)
    : CVPropPageArchiveBase(pSheet, IDD, L"Internals", kIcon)
{
}

CVPropPageArchiveDebug::~CVPropPageArchiveDebug() = default;

std::wstring CVPropPageArchiveDebug::ItemTypeText(std::uint32_t type)
{
    // Types count from 1 and the array from 0: type 2 reads kTexts[1], "Password", while 0 and 6
    // fall outside the range and give "Undefined".
    static const wchar_t* const kTexts[] = {L"String", L"Password", L"I32", L"I64", L"Version"};
    return type >= 1 && type <= 5 ? kTexts[type - 1] : L"Undefined";
}

void CVPropPageArchiveDebug::InitColumns()
{
    const ADLesser<std::wstring, ADLesserDataCaseRegarding> noCase{ADLesserDataCaseRegarding(true)};
    const ADTexter<unsigned short, ADTexterDataXHdrType> typeText;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    const KezAD::ADLesserBase& plainOrder = KezAD::GetPlainLesser();
    constexpr auto kLeft = SVListCtrlColumn::kAlignLeft;
    CVListCtrl::ColumnDefinitions tables;
    tables.emplace_back(kColName, SVListCtrlColumn::Plain(kColName, L"Type", 150, kLeft, false, plain, noCase));
    tables.emplace_back(kColValue, SVListCtrlColumn::Plain(kColValue, L"Position", 120, SVListCtrlColumn::kAlignRight,
                                                           false, plain, plainOrder));
    m_lcTables.SetColumns(tables);
    m_lcTables.DisplayAllColumns();
    CVListCtrl::ColumnDefinitions items;
    // Only this column needs its own texter, as its cells hold a number that is shown as a name.
    items.emplace_back(kColType, SVListCtrlColumn::Plain(kColType, L"Type", 150, kLeft, false, typeText, plainOrder));
    items.emplace_back(kColName, SVListCtrlColumn::Plain(kColName, L"Name", 120, kLeft, false, plain, noCase));
    items.emplace_back(kColValue, SVListCtrlColumn::Plain(kColValue, L"Value", 120, kLeft, false, plain, plainOrder));
    m_lcItems.SetColumns(items);
    m_lcItems.DisplayAllColumns();
}

// The order matters: the lists must exist before they get styles and columns, and the columns must
// be there before Set adds rows. Set is called here for a header that arrived before the page had
// its window; without one it only refreshes the path field.
BOOL CVPropPageArchiveDebug::OnInitDialog()
{
    CreatePathRow();
    constexpr DWORD kListStyle = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
    CreateAt(m_lcTables, *this, L"SysListView32", L"", kListStyle, IDC_LC_TABLES, 7, 30, kPageWidth - 14, 100);
    AddAnchor(&m_lcTables, TOP_LEFT, TOP_RIGHT);
    // The upper list ends at y 130 and this one runs from 136 to 248, leaving a margin of 7 on a
    // page 255 high. Anchored to the bottom right, it takes up the extra height, while the upper
    // list only grows in width.
    CreateAt(m_lcItems, *this, L"SysListView32", L"", kListStyle, IDC_LC_ITEMS, 7, 136, kPageWidth - 14, 112);
    AddAnchor(&m_lcItems, TOP_LEFT, BOTTOM_RIGHT);
    CVPropPageArchiveBase::OnInitDialog();
    PrepareList(m_lcTables);
    PrepareList(m_lcItems);
    InitColumns();
    Set();
    return TRUE;
}

BOOL CVPropPageArchiveDebug::OnSetActive()
{
    const bool first = !m_bActivated;
    m_bActivated = true;
    const BOOL active = CVPropPageArchiveBase::OnSetActive();
    // Shown on the first activation only, and not when the lists are filled or the load has
    // failed: with the header already shown, a later Set would return before the HideProgress at
    // its end and the text would stay.
    if (first && !m_bFilled && !Sheet().HasLoadFailed())
        Sheet().ShowProgress(L"Reading header information...");
    return active;
}

void CVPropPageArchiveDebug::DoDataExchange(CDataExchange* pDX)
{
    CVPropPageArchiveBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ED_ARCHIVE, m_strPath);
}

bool CVPropPageArchiveDebug::Set()
{
    if (!CanSet())
        return false;
    const CVPropSheetArchive& sheet = Sheet();
    // A failed load brings no header to wait for, so the progress text is removed here, before the
    // early return below.
    if (sheet.HasLoadFailed())
        Sheet().HideProgress();
    // Until the header is there the path stays empty; once filled, the return keeps a repeated
    // call from adding every row twice.
    if (!sheet.HasFlag(CVPropSheetArchive::kGotHeader) || m_bFilled) {
        UpdateData(FALSE);
        return true;
    }
    const SArchiveProperties& p = sheet.GetProperties();
    m_strPath = p.m_FileName;
    const struct
    {
        const wchar_t* name;
        std::uint64_t position;
    } tables[] = {
        {L"Comment", p.m_ui64CommentPosition},
        {L"Files", p.m_ui64FirstFilePosition},
        {L"Keywords", p.m_ui64FirstKeywordPosition},
        {L"Pathnames", p.m_ui64FirstPathPosition},
        {L"Users", p.m_ui64FirstUserPosition},
        {L"Free Blocks", p.m_ui64FirstFreeBlockPosition},
        {L"Addon-Templates", p.m_ui64FirstAddOnPosition},
        {L"Extended Header", p.m_ui64ExtendedHeaderPosition},
        {L"Quickinfo", p.m_ui64QuickInfoHeaderPosition},
    };
    // Position 0 means the archive has no such table, so it gets no row: with a comment position
    // of 0, "Comment" is left out.
    for (const auto& table : tables)
        if (table.position != 0)
            m_lcTables.AddRow(new CRowAddr(table.name, table.position));
    for (const CAHeaderExt::item& item : p.m_vecExtHeaderItems) {
        // A password is never shown.
        const std::wstring value = item.type == kTypePassword ? std::wstring(L"***") : kez::utils::FromUtf8(item.text);
        // The names and texts of the header items are UTF-8 and are converted for display. The
        // password test above uses the type before it is narrowed to 16 bits for the row.
        m_lcItems.AddRow(new CRowHdr(static_cast<std::uint16_t>(item.type), kez::utils::FromUtf8(item.name), value));
    }
    m_bFilled = true;
    Sheet().HideProgress();
    UpdateData(FALSE);
    return true;
}

#include "gui/addons/VAddOnsViewProperties.h"

#include "base/utilities/KezDebug.h"
#include "gui/addons/RowProperty.h"
#include "gui/addons/VAddOnsProperties.h"
#include "gui/addons/VAddOnsPropertiesField.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/ListViewDefs.h"
#include "gui/preferences/PageControls.h"

namespace {

constexpr DWORD kListStyle = WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_NOSCROLL;
constexpr DWORD kBoxStyle = WS_TABSTOP;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr int kNameColumnWidth = 100;
constexpr int kFieldBoxLeft = 6;

SVListCtrlColumn MakeColumn(int id, const wchar_t* title, std::uint32_t width)
{
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    return {id,
            title,
            width,
            SVListCtrlColumn::kAlignLeft,
            /*removable=*/false,
            text,
            order,
            /*ownTextColor=*/false,
            0,
            /*ownBackgroundColor=*/false,
            0,
            /*shadeAsSortColumn=*/false,
            /*shadeAlternateRows=*/false,
            /*sortable=*/true};
}

RECT WindowRectIn(const CWnd& parent, const CWnd& child)
{
    RECT rect{};
    child.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

} // namespace

BEGIN_MESSAGE_MAP(CVAddOnsViewProperties, CFormView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_COMMAND(CVAddOnsViewProperties::kIdCbShowAddOnsProperties,
           &CVAddOnsViewProperties::OnBnClickedCbShowAddOnsProperties)
ON_COMMAND(CVAddOnsViewProperties::kIdCbShowAddOnsPropertiesField,
           &CVAddOnsViewProperties::OnBnClickedCbShowAddOnsPropertiesField)
END_MESSAGE_MAP()

CVAddOnsViewProperties::CVAddOnsViewProperties() : CFormView(kTemplateId) {}

CVAddOnsViewProperties::~CVAddOnsViewProperties() = default;

int CVAddOnsViewProperties::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScrollSizes(MM_TEXT, CSize(design.right - design.left, design.bottom - design.top));
    return CreateControls() ? 0 : -1;
}

bool CVAddOnsViewProperties::CreateControls()
{
    using kez::preferences::CreatePageControl;
    bool ok = CreatePageControl(m_cbShowAddOnsProperties, *this, L"Button", L"Add-on", kBoxStyle,
                                kIdCbShowAddOnsProperties, 4, 0, 104, 12);
    ok = CreatePageControl(m_lcAddOnsProperties, *this, L"SysListView32", L"", kListStyle, kIdLcAddOnsProperties, 0, 12,
                           107, 39) &&
         ok;
    ok = CreatePageControl(m_cbShowAddOnsPropertiesField, *this, L"Button", L"Field", kBoxStyle,
                           kIdCbShowAddOnsPropertiesField, 4, 51, 103, 12) &&
         ok;
    ok = CreatePageControl(m_lcAddOnsPropertiesField, *this, L"SysListView32", L"", kListStyle,
                           kIdLcAddOnsPropertiesField, 0, 62, 107, 102) &&
         ok;
    return ok;
}

void CVAddOnsViewProperties::DefineColumns(CVListCtrl& list)
{
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list.SetBkColor(kWhite);
    list.SetTextBkColor(kWhite);
    list.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowProperty::eColName, MakeColumn(CRowProperty::eColName, L"Name", kNameColumnWidth));
    columns.emplace_back(CRowProperty::eColValue,
                         MakeColumn(CRowProperty::eColValue, L"Value", static_cast<std::uint32_t>(-1)));
    list.SetColumns(columns);
    list.DisplayAllColumns();
}

void CVAddOnsViewProperties::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    DefineColumns(m_lcAddOnsProperties);
    DefineColumns(m_lcAddOnsPropertiesField);
    if (m_lcAddOnsProperties.GetSafeHwnd())
        m_topOffset = WindowRectIn(*this, m_lcAddOnsProperties).top;
    m_cbShowAddOnsProperties.SetCheck(BST_CHECKED);
    m_cbShowAddOnsPropertiesField.SetCheck(BST_CHECKED);
}

template <class T> void CVAddOnsViewProperties::FillList(CVListCtrl& list, const CProperties<T>& properties)
{
    for (const auto& [key, holder] : properties) {
        (void)holder;
        auto* row = new CRowProperty(CProperties<T>::GetDisplayText(key), properties.GetValueText(key));
        if (!list.AddRow(row, false))
            delete row;
    }
    list.SetItemCount(static_cast<int>(list.GetRowCount()));
}

void CVAddOnsViewProperties::Update(const CVAddOnsProperties* templateProperties,
                                    const CVAddOnsPropertiesField* entryProperties, const bool* keepEntry,
                                    const bool* keepTemplate)
{
    const bool keepT = keepTemplate && *keepTemplate;
    const bool keepE = keepEntry && *keepEntry;
    if (!keepT)
        m_lcAddOnsProperties.DeleteAllRows();
    if (!keepE)
        m_lcAddOnsPropertiesField.DeleteAllRows();
    if (!keepT) {
        if (!templateProperties) {
            m_cbShowAddOnsProperties.SetWindowTextW(kNoAddOnProperties);
            m_cbShowAddOnsProperties.EnableWindow(FALSE);
        } else {
            const std::wstring caption = L"Add-on '" + templateProperties->GetText(CVAddOnsProperties::eKeyName) + L"'";
            m_cbShowAddOnsProperties.SetWindowTextW(caption.c_str());
            FillList(m_lcAddOnsProperties, *templateProperties);
            m_cbShowAddOnsProperties.EnableWindow(TRUE);
        }
        m_lcAddOnsProperties.SetRedraw(TRUE);
        m_lcAddOnsProperties.Invalidate();
    }
    if (!keepE) {
        if (!entryProperties) {
            m_cbShowAddOnsPropertiesField.SetWindowTextW(kNoFieldProperties);
            m_cbShowAddOnsPropertiesField.EnableWindow(FALSE);
        } else {
            const std::wstring caption =
                L"Field '" + entryProperties->GetText(CVAddOnsPropertiesField::eKeyName) + L"'";
            m_cbShowAddOnsPropertiesField.SetWindowTextW(caption.c_str());
            FillList(m_lcAddOnsPropertiesField, *entryProperties);
            m_cbShowAddOnsPropertiesField.EnableWindow(TRUE);
        }
        m_lcAddOnsPropertiesField.SetRedraw(TRUE);
        m_lcAddOnsPropertiesField.Invalidate();
    }
    SizeAllBelowCbShowAddOnsProperties();
}

void CVAddOnsViewProperties::MeasureRowHeight(CVListCtrl& list, CCheckButton& box)
{
    if (m_rowHeight != 0 || list.GetRowCount() == 0 || box.GetCheck() != BST_CHECKED)
        return;
    RECT bounds{};
    if (list.GetItemRect(0, &bounds, LVIR_BOUNDS) && bounds.bottom > bounds.top)
        m_rowHeight = static_cast<std::uint32_t>(bounds.bottom - bounds.top);
}

int CVAddOnsViewProperties::ClientWidth() const
{
    RECT client{};
    GetClientRect(&client);
    return client.right - client.left;
}

void CVAddOnsViewProperties::SizeAllBelowCbShowAddOnsProperties()
{
    if (!m_lcAddOnsProperties.GetSafeHwnd() || !m_cbShowAddOnsPropertiesField.GetSafeHwnd())
        return;
    MeasureRowHeight(m_lcAddOnsProperties, m_cbShowAddOnsProperties);
    const int h1 = m_cbShowAddOnsProperties.GetCheck() == BST_CHECKED
                       ? static_cast<int>(m_lcAddOnsProperties.GetRowCount() * m_rowHeight)
                       : 0;
    const int width = ClientWidth();
    m_lcAddOnsProperties.MoveWindow(0, m_topOffset, width, h1);
    const RECT box = WindowRectIn(*this, m_cbShowAddOnsProperties);
    m_cbShowAddOnsPropertiesField.MoveWindow(kFieldBoxLeft, m_topOffset + h1, width - kFieldBoxLeft,
                                             box.bottom - box.top);
    SizeAllBelowCbShowAddOnsPropertiesField(h1);
}

void CVAddOnsViewProperties::SizeAllBelowCbShowAddOnsPropertiesField(int templateListHeight)
{
    if (!m_lcAddOnsPropertiesField.GetSafeHwnd() || !m_lcAddOnsProperties.GetSafeHwnd())
        return;
    MeasureRowHeight(m_lcAddOnsPropertiesField, m_cbShowAddOnsPropertiesField);
    int h1 = templateListHeight;
    if (h1 == -1) {
        RECT client{};
        m_lcAddOnsProperties.GetClientRect(&client);
        h1 = client.bottom - client.top;
    }
    const int h2 = m_cbShowAddOnsPropertiesField.GetCheck() == BST_CHECKED
                       ? static_cast<int>(m_lcAddOnsPropertiesField.GetRowCount() * m_rowHeight)
                       : 0;
    m_lcAddOnsPropertiesField.MoveWindow(0, h1 + 2 * m_topOffset, ClientWidth(), h2);
    SetScrollSizes(MM_TEXT, CSize(GetTotalSize().cx, h1 + 2 * m_topOffset + h2));
}

void CVAddOnsViewProperties::OnBnClickedCbShowAddOnsProperties()
{
    SizeAllBelowCbShowAddOnsProperties();
}

void CVAddOnsViewProperties::OnBnClickedCbShowAddOnsPropertiesField()
{
    SizeAllBelowCbShowAddOnsPropertiesField(-1);
}

void CVAddOnsViewProperties::OnSize(UINT nType, int cx, int cy)
{
    if (m_lcAddOnsProperties.GetSafeHwnd()) {
        if (!m_lcAddOnsPropertiesField.GetSafeHwnd())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        for (CWnd* control : std::initializer_list<CWnd*>{&m_cbShowAddOnsProperties, &m_lcAddOnsProperties,
                                                          &m_cbShowAddOnsPropertiesField, &m_lcAddOnsPropertiesField}) {
            if (!control->GetSafeHwnd())
                continue;
            const RECT rect = WindowRectIn(*this, *control);
            control->MoveWindow(rect.left, rect.top, cx, rect.bottom - rect.top);
        }
        for (CVListCtrl* list : {&m_lcAddOnsProperties, &m_lcAddOnsPropertiesField}) {
            if (!list->GetSafeHwnd())
                continue;
            list->SetColumnWidth(0, cx / 3);
            list->SetColumnWidth(1, cx - cx / 3);
        }
    }
    CFormView::OnSize(nType, cx, cy);
}

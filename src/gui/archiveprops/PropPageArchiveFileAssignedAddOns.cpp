#include "gui/archiveprops/PropPageArchiveFileAssignedAddOns.h"

#include "base/abstractdata/ArchiveFileProp.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/Dialog.h"

#include <pugixml.hpp>

namespace {

constexpr int kPageWidthDlu = 300;
constexpr int kPageHeightDlu = 200;

} // namespace

CVPropPageArchiveFileAssignedAddOns::CVPropPageArchiveFileAssignedAddOns(kez::archiveprops::IArchiveFileSheet& sheet)
    : CVPropPageArchiveFileBase(sheet, 'O', IDD, L"Add-&Ons", kTreeIcon)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidthDlu, kPageHeightDlu);
}

CVPropPageArchiveFileAssignedAddOns::~CVPropPageArchiveFileAssignedAddOns() = default;

std::wstring CVPropPageArchiveFileAssignedAddOns::BuildAddOnsText(const std::wstring& xml)
{
    const std::string utf8 = kez::utils::WideToUtf8(xml);
    pugi::xml_document document;
    if (!document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
        return std::wstring();
    std::wstring text;
    for (pugi::xml_node addOn = document.child("a"); addOn; addOn = addOn.next_sibling("a")) {
        if (const pugi::xml_attribute name = addOn.attribute("n")) {
            if (!text.empty())
                text += L'\n';
            text += L"Add-On: " + kez::utils::Utf8ToWide(name.value()) + L"\n\n";
        }
        for (const pugi::xml_node entry : addOn.child("en").children()) {
            text += kez::utils::Utf8ToWide(entry.attribute("n").value()) + L'\n';
            if (const pugi::xml_node value = entry.child("v"))
                text += L'\t' + kez::utils::Utf8ToWide(value.first_child().value());
            text += L'\n';
        }
    }
    return text;
}

void CVPropPageArchiveFileAssignedAddOns::DoDataExchange(CDataExchange* pDX)
{
    CDlgPropertyPageBase::DoDataExchange(pDX);
    if (m_pFrame)
        return;
    m_pFrame = kez::properties::CreateAssignedAddOnsFrame();
    if (m_pFrame && !m_pFrame->Create(*this, IDC_FRAME, RECT{}))
        m_pFrame.reset();
}

BOOL CVPropPageArchiveFileAssignedAddOns::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    m_header.Create(*this, kPageWidthDlu);
    const int top = SPropPageHeader::kHeightDlu + 4;
    m_stPlaceholder.Create(L"Static", L"", WS_CHILD | WS_VISIBLE,
                           ::DialogUnitsToPixels(7, top, kPageWidthDlu - 14, kPageHeightDlu - top - 7), this,
                           IDC_ST_PLACEHOLDER);
    CDlgPropertyPageBase::OnInitDialog();

    CWnd* frame = m_pFrame ? m_pFrame->GetWindow() : nullptr;
    if (!frame) {
        SetLoadFailed();
        return TRUE;
    }
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);
    RECT rect{};
    m_stPlaceholder.GetWindowRect(&rect);
    ScreenToClient(&rect);
    frame->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        SWP_NOZORDER | SWP_NOACTIVATE);
    m_stPlaceholder.EnableWindow(FALSE);
    m_stPlaceholder.ShowWindow(SW_HIDE);
    SetUpLayout(*frame);
    m_pWndLastFocus = frame;
    return TRUE;
}

BOOL CVPropPageArchiveFileAssignedAddOns::OnSetActive()
{
    const bool first = m_bFirstActivation;
    m_bFirstActivation = false;
    CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed())
        return TRUE;
    ShowArchiveHeader(m_header, first);
    if (!first)
        return TRUE;
    if (CWnd* frame = m_pFrame ? m_pFrame->GetWindow() : nullptr)
        frame->ModifyStyle(0, WS_BORDER);
    RefreshAddOns();
    return TRUE;
}

void CVPropPageArchiveFileAssignedAddOns::OnFileProperties()
{
    RefreshAddOns();
}

bool CVPropPageArchiveFileAssignedAddOns::RefreshAddOns()
{
    CWnd* frame = m_pFrame ? m_pFrame->GetWindow() : nullptr;
    if (!CanFill() || !frame)
        return false;
    SetUpLayout(*frame);
    const std::wstring text = BuildAddOnsText(GetArchiveSheet().GetFileProp().m_Addons);
    m_pFrame->ShowText(text.empty() ? std::wstring(kNoAddOnsText) : text, std::wstring());
    return true;
}

void CVPropPageArchiveFileAssignedAddOns::SetUpLayout(CWnd& frame)
{
    RemoveAllAnchors();
    for (UINT id :
         {SPropPageHeader::IDC_ST_NAME_LABEL, SPropPageHeader::IDC_ST_TYPE_LABEL, SPropPageHeader::IDC_ST_UUID_LABEL})
        AddAnchor(id, TOP_LEFT);
    for (UINT id : {SPropPageHeader::IDC_ST_NAME, SPropPageHeader::IDC_ST_TYPE, SPropPageHeader::IDC_ED_UUID})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    AddAnchor(SPropPageHeader::IDC_ST_ICON, TOP_LEFT);
    AddAnchor(&frame, TOP_LEFT, BOTTOM_RIGHT);
}

namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageAssignedAddOns(IArchiveFileSheet& sheet)
{
    return new CVPropPageArchiveFileAssignedAddOns(sheet);
}

} // namespace kez::archiveprops

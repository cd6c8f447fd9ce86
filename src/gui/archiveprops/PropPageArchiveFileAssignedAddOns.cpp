/*
 * Turns the add-ons XML stored with an archived object into plain text and shows it in a frame
 * that the page owns. The frame is created during data exchange, placed when the dialog is
 * initialised, and filled on the first activation or when the file properties arrive, whichever
 * finds both the record and the frame ready.
 */
#include "gui/archiveprops/PropPageArchiveFileAssignedAddOns.h"

#include "base/abstractdata/ArchiveFileProp.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/properties/DlgPropPageAssignedAddOns.h"

#include <pugixml.hpp>

CVPropPageArchiveFileAssignedAddOns::CVPropPageArchiveFileAssignedAddOns(kez::archiveprops::IArchiveFileSheet& sheet)
    : CVPropPageArchiveFileBase(sheet, 'O', IDD, L"Add-&Ons", kTreeIcon)
{
    m_rcInitial =
        ::DialogUnitsToPixels(0, 0, kez::properties::kAddOnsPageWidthDlu, kez::properties::kAddOnsPageHeightDlu);
}

CVPropPageArchiveFileAssignedAddOns::~CVPropPageArchiveFileAssignedAddOns() = default;

std::wstring CVPropPageArchiveFileAssignedAddOns::BuildAddOnsText(const std::wstring& xml)
{
    // The parser gets a byte buffer with its encoding stated, so the wide text is converted first
    // and the names and values are converted back.
    const std::string utf8 = kez::utils::WideToUtf8(xml);
    pugi::xml_document document;
    if (!document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8))
        return std::wstring();
    std::wstring text;
    // Walks sibling elements at the top level, as the stored text may hold several without a
    // common root.
    for (pugi::xml_node addOn = document.child("a"); addOn; addOn = addOn.next_sibling("a")) {
        if (const pugi::xml_attribute name = addOn.attribute("n")) {
            if (!text.empty())
                text += L'\n';
            // An add-on X with an entry k of value 1 gives "Add-On: X", an empty line, "k", then a
            // tab and "1". The line feed added above separates it from the next add-on.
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
    // Data exchange can run many times, but the frame is made once.
    if (m_pFrame)
        return;
    m_pFrame = kez::properties::CreateAssignedAddOnsFrame();
    if (m_pFrame)
        m_pFrame->SetTextOnly(true);
    // A frame that fails to create is dropped, so a non-null m_pFrame is one that was created.
    if (m_pFrame && !m_pFrame->Create(*this, IDC_FRAME, RECT{}))
        m_pFrame.reset();
}

BOOL CVPropPageArchiveFileAssignedAddOns::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    kez::properties::CreateAddOnsPageControls(*this, m_header, m_stPlaceholder, IDC_ST_PLACEHOLDER);
    CDlgPropertyPageBase::OnInitDialog();

    // Relies on DoDataExchange having run by now; without a frame window the page counts as
    // failed.
    CWnd* frame = m_pFrame ? m_pFrame->GetWindow() : nullptr;
    if (!frame) {
        SetLoadFailed();
        return TRUE;
    }
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);
    kez::properties::PlaceAddOnsFrame(*this, m_stPlaceholder, *frame);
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
    // Too early is no error: OnFileProperties calls again once the record is there.
    if (!CanFill() || !frame)
        return false;
    SetUpLayout(*frame);
    const std::wstring text = BuildAddOnsText(GetArchiveSheet().GetFileProp().m_Addons);
    m_pFrame->ShowText(text.empty() ? std::wstring(kNoAddOnsText) : text, std::wstring());
    return true;
}

void CVPropPageArchiveFileAssignedAddOns::SetUpLayout(CWnd& frame)
{
    // Runs at initialisation and on each refresh, so old anchors go before the new ones are added.
    RemoveAllAnchors();
    SPropPageHeader::AddAnchors(*this, TOP_LEFT);
    AddAnchor(&frame, TOP_LEFT, BOTTOM_RIGHT);
}

namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageAssignedAddOns(IArchiveFileSheet& sheet)
{
    return new CVPropPageArchiveFileAssignedAddOns(sheet);
}

} // namespace kez::archiveprops

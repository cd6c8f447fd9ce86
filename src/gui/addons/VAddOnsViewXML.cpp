/*
 * Builds a pane of a check box, a find bar and a read-only rich edit, and fills the text from the
 * template it is handed. It keeps no template of its own: a click on the box goes through the
 * master frame to the info view, which is asked to show the XML again. ShowTemplate reads the box
 * through IsReadable on each call and hands its result to SetText, which also renews the search.
 */
#include "gui/addons/VAddOnsViewXML.h"

#include "base/platform/kezdbi/VQZAddons.h"
#include "base/utilities/TextConversion.h"
#include "gui/addons/VAddOnsFrame.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/preferences/PageControls.h"

namespace {

constexpr DWORD kRichEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_HSCROLL | WS_VSCROLL |
                                 ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL;

} // namespace

BEGIN_MESSAGE_MAP(CVAddOnsViewXML, CResizableFormView)
ON_WM_CREATE()
ON_COMMAND(CVAddOnsViewXML::kIdCbShowAsBetterHumanReadable, &CVAddOnsViewXML::OnBnClickedCbShowAsBetterHumanReadable)
END_MESSAGE_MAP()

CVAddOnsViewXML::CVAddOnsViewXML() : CVViewWithMasterFrameBase(kTemplateId) {}

CVAddOnsViewXML::~CVAddOnsViewXML() = default;

int CVAddOnsViewXML::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CVViewWithMasterFrameBase::OnCreate(lpCreateStruct) == -1)
        return -1;
    const RECT design = ::DialogUnitsToPixels(0, 0, kTemplateWidth, kTemplateHeight);
    SetScaleToFitSize(CSize(design.right - design.left, design.bottom - design.top));
    bool ok = kez::preferences::CreatePageControl(m_cbShowAsBetterHumanReadable, *this, L"Button",
                                                  L"Show more human readable version", WS_TABSTOP,
                                                  kIdCbShowAsBetterHumanReadable, 6, 6, 148, 10);
    // The find bar takes the top of the text's place; the text keeps the rest.
    RECT rect = ::DialogUnitsToPixels(0, 18, 209, 58);
    // The text's place starts at 18 dialog units and is 58 high, so it ends at 76, the template
    // height. The bar takes its minimum height off the top of that.
    SIZE bar{};
    CVTextSearchCtrl::GetSizeMin(bar);
    // The create call stands before the old result, so a control is still tried after an earlier
    // one failed; one failure is enough for -1 at the end.
    ok = m_findBar.Create(WS_CHILD | WS_VISIBLE, RECT{rect.left, rect.top, rect.right, rect.top + bar.cy}, this,
                          kIdFindBar) != FALSE &&
         ok;
    rect.top += bar.cy;
    ok = m_reXML.Create(nullptr, L"", kRichEditStyle, rect, this, kIdReXML) != FALSE && ok;
    return ok ? 0 : -1;
}

void CVAddOnsViewXML::OnInitialUpdate()
{
    CVViewWithMasterFrameBase::OnInitialUpdate();
    AddAnchor(kIdCbShowAsBetterHumanReadable, TOP_LEFT, TOP_LEFT);
    AddAnchor(kIdFindBar, TOP_LEFT, TOP_RIGHT);
    AddAnchor(kIdReXML, TOP_LEFT, BOTTOM_RIGHT);
    m_cbShowAsBetterHumanReadable.SetCheck(BST_CHECKED);
}

bool CVAddOnsViewXML::IsReadable() const
{
    return !m_cbShowAsBetterHumanReadable.GetSafeHwnd() || m_cbShowAsBetterHumanReadable.GetCheck() == BST_CHECKED;
}

void CVAddOnsViewXML::ShowTemplate(const CVQZTemplate* addOnTemplate)
{
    std::wstring text;
    if (addOnTemplate) {
        std::string xml;
        NVQZAddons::GetTemplateXML(*addOnTemplate, xml, IsReadable());
        text = kez::utils::NarrowToWide(xml);
    }
    // Reached for a null template too, with an empty string, so the former template's XML does not
    // stay on screen.
    SetText(text);
}

void CVAddOnsViewXML::SetText(const std::wstring& text)
{
    if (!m_reXML.GetSafeHwnd())
        return;
    m_reXML.SetWindowText(text.c_str());
    // Runs after the text is replaced, since matches found earlier belong to the old content.
    if (m_findBar.GetSafeHwnd())
        m_findBar.CallSearch();
}

std::wstring CVAddOnsViewXML::GetText() const
{
    std::wstring text;
    if (m_reXML.GetSafeHwnd())
        m_reXML.GetWindowText(text);
    return text;
}

void CVAddOnsViewXML::OnBnClickedCbShowAsBetterHumanReadable()
{
    CVAddOnsFrame* frame = GetMasterFrame();
    if (kez::addons::IAddOnsInfoView* info = frame ? frame->GetInfoView() : nullptr)
        info->ShowTemplateXML();
}

/*
 * Fills a dialog with the field values that a set of rows has in common and tracks how the shown
 * texts depart from them. OnInitDialog creates the controls in code, reads the rows into three
 * strings and then puts those strings into the edits, in that order. From then on a change in an
 * edit is compared with its string; the result goes to the edit's box, from the boxes to the OK
 * button, and for the two IDs also into the title. The strings are written during loading and not
 * afterwards, so they stay the reference for these comparisons.
 */
#include "gui/tools/vrstudio/KezVRStudioSetupsEdit.h"

#include "base/abstractdata/RowKezVRStudioSetup.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/tools/vrstudio/KezVRStudioSetupsIds.h"

#include <utility>

using Row = CRowKezVRStudioSetup;

// A button click carries notification code 0, so it arrives as a plain command. The three boxes
// share one handler, because OK depends on all three whichever was clicked.
BEGIN_MESSAGE_MAP(CKezVRStudioSetupsEdit, CResizableDialog)
ON_CONTROL(EN_CHANGE, CKezVRStudioSetupsEdit::IDC_ED_STUDIO_ID, &CKezVRStudioSetupsEdit::OnChangeStudioID)
ON_CONTROL(EN_CHANGE, CKezVRStudioSetupsEdit::IDC_ED_CAMERA_ID, &CKezVRStudioSetupsEdit::OnChangeCameraID)
ON_CONTROL(EN_CHANGE, CKezVRStudioSetupsEdit::IDC_RE_VALUE, &CKezVRStudioSetupsEdit::OnChangeValue)
ON_COMMAND(CKezVRStudioSetupsEdit::IDC_CB_STUDIO_ID, &CKezVRStudioSetupsEdit::OnClickedBox)
ON_COMMAND(CKezVRStudioSetupsEdit::IDC_CB_CAMERA_ID, &CKezVRStudioSetupsEdit::OnClickedBox)
ON_COMMAND(CKezVRStudioSetupsEdit::IDC_CB_VALUE, &CKezVRStudioSetupsEdit::OnClickedBox)
END_MESSAGE_MAP()

CKezVRStudioSetupsEdit::CKezVRStudioSetupsEdit(CWnd* pParent, std::vector<CRow*> rows)
    : CResizableDialog(kez::vrstudio::kEditTemplate, pParent), m_rows(std::move(rows))
{
    // The size is in dialog units, the same units CreateControls uses for its positions. The edits
    // end at 66 + 227 = 293 and Cancel at 243 + 50 = 293, which leaves a margin of 7 out of 300,
    // so a new width has to be matched there.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 150);
}

CKezVRStudioSetupsEdit::~CKezVRStudioSetupsEdit() = default;

void CKezVRStudioSetupsEdit::DoDataExchange(CDataExchange* pDX)
{
    CResizableDialog::DoDataExchange(pDX);
}

std::wstring CKezVRStudioSetupsEdit::BuildTitle(bool severalRows, const std::wstring& studioId,
                                                const std::wstring& cameraId)
{
    // For several rows with studio "3" and camera "7" this gives "View VR Studio Setups for Studio
    // '3' and Camera '7'". An empty ID drops its part, and "and" appears only when both are
    // present.
    std::wstring title = std::wstring(L"View ") + L"VR Studio Setup" + (severalRows ? L"s " : L" ");
    if (!studioId.empty()) {
        title += L"for Studio '" + studioId + L"'";
        if (!cameraId.empty())
            title += L" and Camera '" + cameraId + L"'";
    } else if (!cameraId.empty()) {
        title += L"for Camera '" + cameraId + L"'";
    }
    return title;
}

std::wstring CKezVRStudioSetupsEdit::TextOf(const CWnd& wnd)
{
    std::wstring text;
    wnd.GetWindowText(text);
    return text;
}

void CKezVRStudioSetupsEdit::CreateControls()
{
    constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kTab = kChild | WS_TABSTOP;
    // The id given here is what the message map and the anchors find the control by, so it has to
    // be the matching IDC constant.
    auto make = [this](CWnd& wnd, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int cx,
                       int cy) {
        wnd.Create(cls, text, style, ::DialogUnitsToPixels(x, y, cx, cy), this, static_cast<UINT>(id));
    };
    make(m_stStudioID, L"Static", L"Studio ID:", kChild | SS_LEFT, IDC_ST_STUDIO_ID, 7, 9, 44, 8);
    make(m_cbStudioID, L"Button", L"", kTab, IDC_CB_STUDIO_ID, 54, 8, 10, 10);
    make(m_edStudioID, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_STUDIO_ID, 66, 7, 227, 12);
    make(m_stCameraID, L"Static", L"Camera ID:", kChild | SS_LEFT, IDC_ST_CAMERA_ID, 7, 25, 44, 8);
    make(m_cbCameraID, L"Button", L"", kTab, IDC_CB_CAMERA_ID, 54, 24, 10, 10);
    make(m_edCameraID, L"Edit", L"", kTab | WS_BORDER | ES_AUTOHSCROLL, IDC_ED_CAMERA_ID, 66, 23, 227, 12);
    make(m_stValue, L"Static", L"Value:", kChild | SS_LEFT, IDC_ST_VALUE, 7, 41, 44, 8);
    make(m_cbValue, L"Button", L"", kTab, IDC_CB_VALUE, 54, 40, 10, 10);
    // ES_WANTRETURN lets Enter start a new line in this box; without it the key would go to the
    // dialog's default button.
    make(m_reValue, L"RichEdit20W", L"", kTab | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, IDC_RE_VALUE, 66,
         39, 227, 86);
    make(m_pbOK, L"Button", L"&OK", kTab, IDOK, 189, 131, 50, 14);
    make(m_pbCancel, L"Button", L"&Cancel", kTab, IDCANCEL, 243, 131, 50, 14);
}

BOOL CKezVRStudioSetupsEdit::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    CreateControls();
    // Anchors refer to controls by id, so the controls must exist by now. Labels and boxes keep
    // their place, the ID edits grow in width, the value grows both ways, and the buttons move
    // with the bottom right corner.
    for (UINT id : {IDC_ST_STUDIO_ID, IDC_CB_STUDIO_ID, IDC_ST_CAMERA_ID, IDC_CB_CAMERA_ID, IDC_ST_VALUE, IDC_CB_VALUE})
        AddAnchor(id, TOP_LEFT, TOP_LEFT);
    AddAnchor(IDC_ED_STUDIO_ID, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_ED_CAMERA_ID, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_RE_VALUE, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT, BOTTOM_RIGHT);

    m_cbStudioID.EnableWindow(FALSE);
    m_cbCameraID.EnableWindow(FALSE);
    m_cbValue.EnableWindow(FALSE);
    if (!m_rows.empty()) {
        // A rich edit sends EN_CHANGE only if its event mask asks for it; without this flag
        // OnChangeValue would not run. The flag is added to the current mask, so other events keep
        // their setting.
        m_reValue.SetEventMask(m_reValue.GetEventMask() | ENM_CHANGE);
        LoadCommonValues();
    }
    // The loaded strings are complete by now, so a change notice caused by these calls compares
    // equal and leaves the box clear. With "12" loaded, OnChangeStudioID sees "12" against "12";
    // had the edit been filled before m_strStudioID, it would see "12" against an empty string and
    // check the box.
    m_edStudioID.SetWindowText(m_strStudioID.c_str());
    m_edCameraID.SetWindowText(m_strCameraID.c_str());
    m_reValue.SetWindowText(m_strValue.c_str());
    for (CWnd* wnd : std::initializer_list<CWnd*>{&m_stStudioID, &m_stCameraID, &m_stValue, &m_edStudioID,
                                                  &m_edCameraID, &m_reValue})
        wnd->EnableWindow(FALSE);
    if (m_rows.empty()) {
        m_pbCancel.EnableWindow(FALSE);
        m_pbOK.EnableWindow(FALSE);
    }
    UpdateOkButton();
    SetTitle();
    m_reValue.SetFocus();
    return FALSE;
}

// Takes the first usable row as the reference and compares the later ones with it. One difference
// is enough to leave a field's string empty: studios 1, 1, 2 set studioDiffers at the third row,
// and no studio is shown. The pointers lead into the rows' own data, so the rows must stay alive
// until the texts are made.
void CKezVRStudioSetupsEdit::LoadCommonValues()
{
    const KezAD::ADBase* studio = nullptr;
    const KezAD::ADBase* camera = nullptr;
    const KezAD::ADBase* value = nullptr;
    bool studioDiffers = false;
    bool cameraDiffers = false;
    bool valueDiffers = false;
    bool first = true;
    for (const CRow* row : m_rows) {
        // A null entry is reported and skipped before the first-row test, so it cannot become the
        // reference.
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
            continue;
        }
        const KezAD::ADBase* rowStudio = row->FindValue(Row::eColStudioID);
        const KezAD::ADBase* rowCamera = row->FindValue(Row::eColCameraID);
        const KezAD::ADBase* rowValue = row->FindValue(Row::eColValue);
        // A null studio or camera is reported, but the row still takes part in the comparison. A
        // null value is not reported.
        if ((rowStudio && rowStudio->IsNull()) || (rowCamera && rowCamera->IsNull()))
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        if (first) {
            studio = rowStudio;
            camera = rowCamera;
            value = rowValue;
            first = false;
            continue;
        }
        studioDiffers = studioDiffers || KezAD::IsNotEqual(studio, rowStudio);
        cameraDiffers = cameraDiffers || KezAD::IsNotEqual(camera, rowCamera);
        valueDiffers = valueDiffers || KezAD::IsNotEqual(value, rowValue);
    }
    if (!studioDiffers && studio && !studio->IsNull())
        KezAD::GetText(studio, m_strStudioID, KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter());
    if (!cameraDiffers && camera && !camera->IsNull())
        KezAD::GetText(camera, m_strCameraID, KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter());
    // A rich edit may return other line breaks than it was given, for example \r\n for \n. With
    // the raw text in m_strValue, TrackChange would then take an untouched value for a changed
    // one.
    if (!valueDiffers && value && !value->IsNull()) {
        std::wstring text;
        KezAD::GetText(value, text, KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter());
        // Read back, so that the loaded text is what the box holds.
        m_reValue.SetWindowText(text.c_str());
        m_reValue.GetWindowText(m_strValue);
    }
}

void CKezVRStudioSetupsEdit::SetTitle()
{
    SetWindowText(BuildTitle(m_rows.size() > 1, TextOf(m_edStudioID), TextOf(m_edCameraID)).c_str());
}

void CKezVRStudioSetupsEdit::TrackChange(CWnd& edit, CCheckButton& box, const std::wstring& loaded)
{
    if (!box.GetSafeHwnd())
        return;
    // The comparison is with the loaded text, not the previous one: with "12" loaded, typing "123"
    // checks the box and going back to "12" clears it. Each change sets the box anew and so
    // overrides an earlier click on it.
    const bool changed = TextOf(edit) != loaded;
    box.EnableWindow(changed ? TRUE : FALSE);
    box.SetCheck(static_cast<int>(changed ? BST_CHECKED : BST_UNCHECKED));
}

void CKezVRStudioSetupsEdit::UpdateOkButton()
{
    // The edits are created before the OK button, so a notice that arrives during creation finds
    // no button yet.
    if (!m_pbOK.GetSafeHwnd())
        return;
    // The boxes are asked, not the texts, so unchecking a box by hand takes its field out of the
    // decision.
    const bool any = m_cbStudioID.GetCheck() == BST_CHECKED || m_cbCameraID.GetCheck() == BST_CHECKED ||
                     m_cbValue.GetCheck() == BST_CHECKED;
    m_pbOK.EnableWindow(any ? TRUE : FALSE);
}

void CKezVRStudioSetupsEdit::OnChangeStudioID()
{
    TrackChange(m_edStudioID, m_cbStudioID, m_strStudioID);
    SetTitle();
    UpdateOkButton();
}

void CKezVRStudioSetupsEdit::OnChangeCameraID()
{
    TrackChange(m_edCameraID, m_cbCameraID, m_strCameraID);
    SetTitle();
    UpdateOkButton();
}

void CKezVRStudioSetupsEdit::OnChangeValue()
{
    // No SetTitle here, since the title is built from the two IDs alone.
    TrackChange(m_reValue, m_cbValue, m_strValue);
    UpdateOkButton();
}

void CKezVRStudioSetupsEdit::OnClickedBox()
{
    UpdateOkButton();
}

#pragma once

// The viewer of one or several VR studio setups: StudioID, CameraID and Value of the rows
// where they agree, read-only. Each field has a box that marks a text differing from the
// loaded one and OK follows the boxes; with every field disabled they stay clear, so the
// dialog always ends with Cancel and changes nothing.

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"

#include <string>
#include <vector>

class CRow;

class CKezVRStudioSetupsEdit : public CResizableDialog
{
public:
    static constexpr int IDC_ST_STUDIO_ID = 2778;
    static constexpr int IDC_CB_STUDIO_ID = 2779;
    static constexpr int IDC_ED_STUDIO_ID = 2780;
    static constexpr int IDC_ST_CAMERA_ID = 2781;
    static constexpr int IDC_CB_CAMERA_ID = 2782;
    static constexpr int IDC_ED_CAMERA_ID = 2783;
    static constexpr int IDC_ST_VALUE = 2775;
    static constexpr int IDC_CB_VALUE = 2776;
    static constexpr int IDC_RE_VALUE = 2786;

    // The rows are not owned; they must outlive the dialog.
    CKezVRStudioSetupsEdit(CWnd* pParent, std::vector<CRow*> rows);
    ~CKezVRStudioSetupsEdit() override;

    BOOL OnInitDialog() override;

    // "View VR Studio Setup" ("...Setups" for several rows) and the tail of the edits' texts.
    static std::wstring BuildTitle(bool severalRows, const std::wstring& studioId, const std::wstring& cameraId);

    const std::wstring& GetLoadedStudioID() const { return m_strStudioID; }
    const std::wstring& GetLoadedCameraID() const { return m_strCameraID; }
    const std::wstring& GetLoadedValue() const { return m_strValue; }

    void OnChangeStudioID();
    void OnChangeCameraID();
    void OnChangeValue();
    void OnClickedBox();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void LoadCommonValues();
    void SetTitle();
    // Enables and checks the box exactly when the edit's text differs from loaded.
    void TrackChange(CWnd& edit, CCheckButton& box, const std::wstring& loaded);
    void UpdateOkButton();
    static std::wstring TextOf(const CWnd& wnd);

    std::vector<CRow*> m_rows;
    std::wstring m_strStudioID;
    std::wstring m_strCameraID;
    std::wstring m_strValue;

    CStatic m_stStudioID;
    CCheckButton m_cbStudioID;
    CEdit m_edStudioID;
    CStatic m_stCameraID;
    CCheckButton m_cbCameraID;
    CEdit m_edCameraID;
    CStatic m_stValue;
    CCheckButton m_cbValue;
    CRichEditCtrl m_reValue;
    CButton m_pbOK;
    CButton m_pbCancel;
};

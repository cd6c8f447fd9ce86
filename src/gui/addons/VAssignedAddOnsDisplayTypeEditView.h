#pragma once

#include "gui/addons/VAddOnsCtrl.h"
#include "gui/addons/VAssignedAddOnsDisplayType.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/platform/ui/Static.h"

#include <memory>
#include <set>

class CVAssignedAddOnsDisplayTypeEditView;
class CVThreadApplyAddonAssignment;

class CVAssignedAddOnsDisplayTypeEditFrame
    : public CVAssignedAddOnsDisplayTypeBaseFrame<CVAssignedAddOnsDisplayTypeEditView>
{
public:
    explicit CVAssignedAddOnsDisplayTypeEditFrame(CVAssignedAddOnsView* host)
        : CVAssignedAddOnsDisplayTypeBaseFrame<CVAssignedAddOnsDisplayTypeEditView>(host)
    {
    }
};

// The Edit display type (form 663): the value editor filled with the server's templates and the
// merged values of all objects of the host view; Apply writes the changes to every object on the
// applying thread with progress and Cancel, Discard restores the last fill, "Lock editing" keeps
// the editor while the host's objects change. UI thread only.
class CVAssignedAddOnsDisplayTypeEditView
    : public CVAssignedAddOnsDisplayTypeBaseView<CVAssignedAddOnsDisplayTypeEditFrame>
{
    DECLARE_DYNCREATE(CVAssignedAddOnsDisplayTypeEditView)

public:
    static constexpr UINT kTemplateId = 663;
    enum : UINT
    {
        IDC_PB_PLACEHOLDER = 2901,
        IDC_ADDONS_CTRL = 4902,
        IDC_ST_SEPARATOR = 3014,
        IDC_PB_PROGRESS = 3001,
        IDC_CB_LOCK_EDITING = 3013,
        IDC_PB_DISCARD = 2903,
        IDC_PB_APPLY = 2902,
    };
    static constexpr WORD kNotifyLayoutChanged = 0x87DA;
    // Stage filter of the server's templates: every stage but drafts.
    static constexpr std::int32_t kStageFilterAllButDraft = 9998;

    static constexpr const wchar_t* kCancelQuestion =
        L"Are you sure you want to cancel the assignment of add ons?\n\nNote:\nThe assignments already done wont "
        L"be reverted!";
    static constexpr const wchar_t* kValidationError =
        L"Validation error!\n\nAt least one field is not filled correctly!\nPlease check the fields that are marked "
        L"red.\nEither it is filled with an invalid format or a mandatory field is not filled at all!";
    static constexpr const wchar_t* kThreadCreationFailed =
        L"Out of memory!\n\nThread for applying add on assignment could not be created.";

    CVAssignedAddOnsDisplayTypeEditView();
    ~CVAssignedAddOnsDisplayTypeEditView() override;

    // Empties the editor; unticks "Lock editing"; Discard and Apply disabled.
    void Init();
    // Fills the editor for the host's server and objects, once until the next Init.
    void Display();
    // Cancels a running assignment: with ask after the user's Yes; with wait until its end.
    void DoStopThread(bool ask, bool wait);
    void DoStartOrStopThread(bool ask, bool wait);
    void DoStartThread();

    bool IsDisplayed() const { return m_bDisplayed; }
    bool IsApplying() const { return m_pThread != nullptr; }
    // Set by the main frame while the application closes.
    void SetClosing(bool closing) { m_bClosing = closing; }
    // Unapplied changes or a running assignment (Apply enabled), or editing locked.
    bool IsBusy();
    bool IsEditingLocked();

    CVAddOnsCtrl& GetEditor() { return *m_pEditor; }
    CButton& GetApplyButton() { return m_pbApply; }
    CButton& GetDiscardButton() { return m_pbDiscard; }
    CCheckButton& GetLockEditing() { return m_cbLockEditing; }
    CProgressCtrl& GetProgress() { return m_pbProgress; }
    CVThreadApplyAddonAssignment* GetThread() const { return m_pThread; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnInitialUpdate() override;
    void OnDestroy();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnBnClickedPbApply();
    void OnBnClickedPbDiscard();
    LRESULT OnThreadApplyAddonAssignmentProcessed(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadApplyAddonAssignmentFinished(WPARAM wParam, LPARAM lParam);

    // The thread for the host's objects; tests give their own.
    virtual CVThreadApplyAddonAssignment* CreateThread(std::set<CVQZTemplate> templates);

    DECLARE_MESSAGE_MAP()

private:
    void ShowApplying(bool applying);

    bool m_bDisplayed = false;
    CVThreadApplyAddonAssignment* m_pThread = nullptr;
    bool m_bClosing = false;
    CButton m_pbPlaceholder;
    // Made on the heap: its class answers its own message map.
    std::unique_ptr<CVAddOnsCtrl> m_pEditor;
    CStatic m_stSeparator;
    CProgressCtrl m_pbProgress;
    CCheckButton m_cbLockEditing;
    CButton m_pbDiscard;
    CButton m_pbApply;
    // The size the controls were laid out for when made.
    CSize m_layoutSize;
};

#pragma once

// "Set owner": the user who becomes the owner of the selected files, folders and projects of
// one server. The owner list holds the server's users (preselecting the owner all selected
// rows share); the chosen user id goes to the worker when the user starts, and the walk
// leaves out objects that already belong to that user. Users deleted on the server while
// the dialog is open leave the list.

#include "base/serverdata/VUsersEtcChangedReceiverWin.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/preparation/DlgPreparationBase.h"

#include <cstdint>
#include <string>
#include <vector>

class CDlgOwner : public CDlgPreparationBase
{
public:
    static constexpr UINT IDD = 288;
    static constexpr int IDC_GB_OWNER = 2150;
    static constexpr int IDC_CB_OWNER = 1312;
    static constexpr int IDC_CB_EXCLUSIVE_OBJECTS = 3055;
    static constexpr int IDC_CB_APPLY_TO_SUBFOLDERS = 3051;
    static constexpr int IDC_GB_PROGRESS = 3056;
    static constexpr int IDC_ST_PROGRESS = 3054;
    static constexpr int IDC_PC_PROGRESS = 3052;
    static constexpr int IDC_CB_AUTO_CONTINUE = 3053;
    static constexpr int IDC_PB_SET = 1313;
    static constexpr int IDC_PB_CANCEL = 1314;

    // Takes only deletions, while the dialog is visible.
    class CVUserChangedReceiver : public IVUserChangedReceiverWin
    {
    public:
        explicit CVUserChangedReceiver(HWND& ownerWindow) : IVUserChangedReceiverWin(ownerWindow) {}
        bool IsNotificationWanted(const std::uint16_t& serverId, const SVChangedUsersEtc::EOperation& operation,
                                  const std::uint16_t& id) override;
    };

    // *ownerOut is set to 0 at once and receives the chosen user id on the start.
    CDlgOwner(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
              const std::uint16_t* currentOwner, std::uint16_t* ownerOut, std::vector<CRowFiles*>* prepared,
              bool suppress);
    ~CDlgOwner() override;

    void OnSelchangeCbOwner();
    LRESULT OnUserDeleted(WPARAM wParam, LPARAM lParam);

    UINT GetThreadMessageId() const override;
    std::wstring GetOutOfMemoryText() const override;
    std::wstring GetNotLoggedInText(const std::wstring& serverName) const override;
    std::wstring GetNoSessionText() const override;
    // An object the chosen user owns already is left out.
    bool IsWalkedItemSkipped(const VDBFD& item) const override;
    bool AddWalkedValueColumns(CRowFiles& row, const VDBFD& item) const override;

    std::uint16_t GetCurrentOwner() const { return m_usCurrentOwner; }
    CComboBox& GetOwnerList() { return m_cbOwner; }
    CVUserChangedReceiver& GetUserReceiver() { return m_receiver; }

protected:
    const SPreparationLayout& GetLayout() const override;
    void CreateOptionControls() override;
    std::wstring GetDialogCaption() const override;
    std::wstring GetFirstPassCaption() const override { return L"Set owner - Preparing items..."; }
    CVThreadDlgPreparationBase* CreatePreparationThread() override;
    void FillOptionControls() override;
    void UpdateStartButton() override { OnSelchangeCbOwner(); }
    bool IsOptionUsable() override { return m_cbOwner.GetCurSel() >= 0; }
    void EnableOptionControls(bool enable) override { m_cbOwner.EnableWindow(enable ? TRUE : FALSE); }
    void WriteChosenValue() override;
    void RegisterReceivers() override;
    void UnregisterReceivers() override;

    DECLARE_MESSAGE_MAP()

private:
    std::uint16_t m_usCurrentOwner;
    std::uint16_t* m_pOwnerOut;
    CVUserChangedReceiver m_receiver;
    bool m_bReceiverRegistered = false;
    kez::preferences::CGroupBox m_grpOwner;
    CComboBox m_cbOwner;
};

#pragma once

// "Set expiration date": one date and time for all selected files, folders and projects of
// one server, or none ("Never", 0). The picker writes the worker's date holder at every
// change; the walk leaves out objects whose expiration date is the chosen one already.

#include "gui/platform/ui/DateTimeCtrl.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Static.h"
#include "gui/preparation/DlgPreparationBase.h"

#include <QCheckBox>
#include <QDateTimeEdit>

#include <cstdint>
#include <string>
#include <vector>

class CDlgSetExpDate : public CDlgPreparationBase
{
public:
    static constexpr UINT IDD = 308;
    static constexpr int IDC_ST_EXPIRATION_DATE = 3094;
    static constexpr int IDC_DT_EXPIRATION_DATE = 3093;
    static constexpr int IDC_CB_EXCLUSIVE_OBJECTS = 3071;
    static constexpr int IDC_CB_APPLY_TO_SUBFOLDERS = 3072;
    static constexpr int IDC_GB_PROGRESS = 3073;
    static constexpr int IDC_ST_PROGRESS = 3076;
    static constexpr int IDC_PC_PROGRESS = 3074;
    static constexpr int IDC_CB_AUTO_CONTINUE = 3075;
    static constexpr int IDC_PB_SET = 1500;
    static constexpr int IDC_PB_CANCEL = 1501;
    // The picker's range: the time values 0 to 0x7FFFFFFF.
    static constexpr std::int64_t kLatest = 0x7FFFFFFF;
    static constexpr const wchar_t* kNeverFormat = L"'Never'";

    // The worker allocates *expirationDate; the picker starts without a value, so it is set
    // to 0 ("Never") at once.
    CDlgSetExpDate(CWnd* parent, const UINT* finishedMessage, const std::wstring& singleItemName,
                   std::int64_t* expirationDate, std::vector<CRowFiles*>* prepared, bool suppress);
    ~CDlgSetExpDate() override;

    void OnDateTimeChange(NMHDR* pNMHDR, LRESULT* pResult);

    UINT GetThreadMessageId() const override;
    std::wstring GetOutOfMemoryText() const override;
    std::wstring GetNotLoggedInText(const std::wstring& serverName) const override;
    std::wstring GetNoSessionText() const override;
    // An object that has the chosen date already is left out.
    bool IsWalkedItemSkipped(const VDBFD& item) const override;
    bool AddWalkedValueColumns(CRowFiles& row, const VDBFD& item) const override;

    // The holder's value; the thread reads it while the picker may change it.
    std::int64_t GetChosenDate() const;
    CFontCtrl<CDateTimeCtrl>& GetPicker() { return m_dtExpiration; }

protected:
    const SPreparationLayout& GetLayout() const override;
    void CreateOptionControls() override;
    std::wstring GetDialogCaption() const override;
    std::wstring GetFirstPassCaption() const override { return L"Set expiration date - Preparing items..."; }
    CVThreadDlgPreparationBase* CreatePreparationThread() override;

    DECLARE_MESSAGE_MAP()

private:
    void SetChosenDate(std::int64_t date);

    std::int64_t* m_pExpirationDate;
    CStatic m_stLabel;
    CFontCtrl<CDateTimeCtrl> m_dtExpiration;
};

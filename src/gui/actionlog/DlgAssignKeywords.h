#pragma once

// The modal dialog in which the user checks the keywords of a keyword batch operation. Add
// mode (no keyword set given) searches the server's keywords with a wildcard pattern; remove
// mode offers the given keywords. DoModal answers IDOK with one keyword per checked row in
// the caller's result list (at most kMaxKeywords, in reverse list order), IDCANCEL with the
// list empty. The dialog changes nothing on the server.

#include "base/platform/kezdbi/VKeyword.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CVKeywordCBInfo;

class CDlgAssignKeywords : public CResizableDialog
{
public:
    static constexpr UINT IDD_ADD = 314;
    static constexpr UINT IDD_REMOVE = 871;
    static constexpr int IDC_ST_SEARCH_HINT = 1515;
    static constexpr int IDC_LC_KEYWORDS = 1516;
    static constexpr int IDC_PB_ASSIGN = 1517;
    static constexpr int IDC_PB_CANCEL = 1518;
    static constexpr int IDC_ED_SEARCH = 1519;
    static constexpr int IDC_ST_SELECT = 1520;
    static constexpr UINT kNotifyCheckedCount = static_cast<UINT>(-197);
    // The most keywords an object may carry.
    static constexpr std::size_t kMaxKeywords = 20;

    // keywords null selects add mode; otherwise they are offered, checked when preCheck.
    // name: the one object's name for the title, empty for several. result is emptied.
    CDlgAssignKeywords(CWnd* parent, const std::wstring& name, std::uint16_t serverId, std::vector<CVKeyword>* result,
                       const std::set<CVKeyword>* keywords = nullptr, bool preCheck = false);
    ~CDlgAssignKeywords() override;

    BOOL OnInitDialog() override;

    void OnEnChangeSearch();
    void OnPbAssign();
    void OnPbCancel();
    void OnCheckedCountChanged(UINT id, NMHDR* header, LRESULT* result);

    // The server pattern of a search text: upper case, a star appended when it has none;
    // none for an empty text or an opening bracket without a closing one.
    static std::optional<std::wstring> SearchPattern(const std::wstring& text);

    bool IsAddMode() const { return m_bAddMode; }
    CVListCtrl& GetList() { return m_lcKeywords; }
    CEdit& GetSearchEdit() { return m_edtSearch; }
    CButton& GetAssignButton() { return m_pbAssign; }

protected:
    // Enter confirms only while the confirm button is enabled; Escape and the close box cancel.
    void OnOK() override;
    void OnCancel() override;

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void DefineList();
    void UpdateAssignButton();
    static bool EnumKeywordsCB(const CVKeywordCBInfo* keyword, void* context);

    std::wstring m_strName;
    std::uint16_t m_usServerId;
    std::set<std::wstring> m_setKeptNames;
    std::vector<CVKeyword>* m_pvecResult;
    const std::set<CVKeyword>* m_psetKeywords;
    bool m_bPreCheck;
    bool m_bAddMode;
    CStatic m_stcSearchHint;
    CEdit m_edtSearch;
    CVListCtrl m_lcKeywords;
    CStatic m_stcSelect;
    CButton m_pbAssign;
    CButton m_pbCancel;
};

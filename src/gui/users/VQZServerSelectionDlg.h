#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <set>
#include <string>

class CKezDbServer;

// "Select Kez Quozen": one server out of the caller's set of logged-in servers. The caller
// may set the caption and the label first (both are applied, also when empty); after IDOK
// GetResult is the chosen server's registered name, which the server registry owns.
class CVQZServerSelectionDlg : public CResizableDialog
{
public:
    static constexpr UINT IDD = 713;
    static constexpr int IDC_ST_LABEL = 3279;
    static constexpr int IDC_CB_SERVERS = 3280;
    // How much the user may change the dialog's size, from its size when it opens.
    static constexpr int kMaxTrackWidth = 1000000;
    static constexpr int kExtraTrackHeight = 16;
    static constexpr int kNarrowerBy = 128;

    // withUser: entries read "name@HOST (user)" instead of "name@HOST".
    CVQZServerSelectionDlg(const std::set<CKezDbServer*>* servers, bool withUser, CWnd* pParent = nullptr);
    ~CVQZServerSelectionDlg() override;

    BOOL OnInitDialog() override;

    // Null until a choice was confirmed.
    const std::wstring* GetResult() const { return m_pResult; }

    std::wstring m_strCaptionText;
    std::wstring m_strLabelText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void CreateControls();
    // Stops at the first server that cannot be offered; true when all were added.
    bool FillCbServers();
    std::wstring EntryText(std::uint16_t serverId, CKezDbServer* server) const;

    const std::set<CKezDbServer*>* m_pServers;
    const bool m_bWithUser;
    const std::wstring* m_pResult = nullptr;
    CStatic m_stLabel;
    CComboBox m_cbServers;
    CButton m_pbOK;
    CButton m_pbCancel;
};

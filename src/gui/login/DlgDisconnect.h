#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <string>

// "Logout (disconnect from server)": the user picks one logged-in server. The list is
// taken once, when the dialog opens, sorted by the servers' name-and-user texts, with the
// application's current server selected. DoModal answers IDOK after a choice (GetResult
// then holds the chosen server's registered name), IDCANCEL otherwise; Cancel is the
// default button, so Enter alone cancels.
class CDlgDisconnect : public CResizableDialog
{
public:
    static constexpr UINT IDD = 220;
    static constexpr UINT IDB_DISCONNECT = 221;
    static constexpr int IDC_ST_PICTURE = 2142;
    static constexpr int IDC_GB_SERVER = 2140;
    static constexpr int IDC_CB_SERVER = 2141;
    // How much the user may change the dialog's size, from its size when it opens.
    static constexpr int kMaxTrackWidth = 1000000;
    static constexpr int kExtraTrackHeight = 16;
    static constexpr int kNarrowerBy = 128;

    explicit CDlgDisconnect(CWnd* pParent = nullptr);
    ~CDlgDisconnect() override;

    BOOL OnInitDialog() override;

    // The registered name of the chosen server; null until a choice was confirmed.
    const std::wstring* GetResult() const { return m_bChosen ? &m_strResult : nullptr; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void CreateControls();
    // Adds every registered server; stops at the first one that cannot be offered. True when
    // all were added.
    bool FillServers();
    void SelectCurrentServer();

    CBitmap m_bmPicture;
    CStatic m_stPicture;
    CStatic m_stGroupFrame;
    CStatic m_stGroupTitle;
    CComboBox m_cbServer;
    CButton m_pbOK;
    CButton m_pbCancel;
    std::wstring m_strResult;
    bool m_bChosen = false;
};

#pragma once

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"

#include <string>

// "Trust of naming services": how the servers of one naming service on the network are
// trusted, "sha256:<fingerprint>" (the one certificate pinned) or "ca:<file>" (the
// authorities of a PEM file), empty for the system's authorities. The naming services that
// have a setting are offered; choosing one shows its value. OK stores the value after
// reading it; a malformed one is refused with a message, stores nothing and keeps the dialog
// open.
class CDlgNamingServiceTrust : public CDialog
{
public:
    static constexpr UINT IDD = 645;
    static constexpr int IDC_ST_NAMING_SERVICE = 2851;
    static constexpr int IDC_CB_NAMING_SERVICE = 2852;
    static constexpr int IDC_ST_TRUST = 2853;
    static constexpr int IDC_ED_TRUST = 2854;
    static constexpr int IDC_ST_HINT = 2855;

    explicit CDlgNamingServiceTrust(CWnd* pParent = nullptr, const std::wstring& namingService = L"");
    ~CDlgNamingServiceTrust() override;

    BOOL OnInitDialog() override;

    void OnSelchangeCbNamingService();
    void OnEditchangeCbNamingService();

protected:
    void OnOK() override;

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    // Shows the stored value of the naming service named.
    void ShowStored(const std::wstring& namingService);

    std::wstring m_strNamingService;
    CStatic m_stNamingService;
    CComboBox m_cbNamingService;
    CStatic m_stTrust;
    CEdit m_edTrust;
    CStatic m_stHint;
    CButton m_pbOK;
    CButton m_pbCancel;
};

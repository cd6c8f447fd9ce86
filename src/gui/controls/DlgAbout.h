#pragma once

// The console's About box: the product with its version, the versions of the program, of
// the 2.x import engine and of the libraries the program is linked against, the program's
// rights notice and the credits and licence terms of the components the program uses.
// "Copy to clipboard" copies the version list as plain text.

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FontCtrl.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"

#include <string>

// The texts the About box shows; "N/A" for a version that could not be read.
struct SAboutVersions
{
    // The program's version in its long and its short form.
    std::wstring programLong;
    std::wstring program;
    std::wstring importEngine;
    std::wstring kezDbI;
    std::wstring kezArchive;
    std::wstring kezDbImport;
    std::wstring rightsNotice;
};

class CDlgAbout : public CResizableDialog
{
public:
    static constexpr UINT IDD = 711;
    static constexpr int IDC_ST_ICON = 3250;
    static constexpr int IDC_RE_TITLE = 3251;
    static constexpr int IDC_ST_RIGHTS = 3252;
    static constexpr int IDC_ST_LINE = 3253;
    static constexpr int IDC_GB_VERSIONS = 3254;
    static constexpr int IDC_ST_PROGRAM = 3255;
    static constexpr int IDC_ST_PROGRAM_VERSION = 3256;
    static constexpr int IDC_ST_IMPORT = 3257;
    static constexpr int IDC_ST_IMPORT_VERSION = 3258;
    static constexpr int IDC_ST_LINKED = 3259;
    static constexpr int IDC_ST_KEZDBI = 3260;
    static constexpr int IDC_ST_KEZDBI_VERSION = 3261;
    static constexpr int IDC_ST_KEZARCHIVE = 3262;
    static constexpr int IDC_ST_KEZARCHIVE_VERSION = 3263;
    static constexpr int IDC_ST_KEZDBIMPORT = 3264;
    static constexpr int IDC_ST_KEZDBIMPORT_VERSION = 3265;
    static constexpr int IDC_GB_LICENSE = 3281;
    static constexpr int IDC_ED_LICENSE = 3282;
    static constexpr int IDC_PB_COPY = 3140;
    static constexpr int IDC_PB_OK = 3266;

    CDlgAbout(CWnd* pParent, SAboutVersions versions);
    ~CDlgAbout() override;

    BOOL OnInitDialog() override;

    // The credits: one section per component, each after a line of 32 underscores; lines
    // end in "\n".
    static std::wstring GetCreditsText();
    // The version list as "Copy to clipboard" puts it, from the dialog's current texts.
    std::wstring BuildCopyText() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCopy();
    void OnOk();

    DECLARE_MESSAGE_MAP()

private:
    using CLabel = CColorCtrl<CFontCtrl<CStatic>>;

    void CreateControls();
    void SetVersions();
    std::wstring TextOf(int nID) const;

    SAboutVersions m_versions;
    CStatic m_stIcon;
    CFontCtrl<CRichEditCtrl> m_reTitle;
    CLabel m_stRights;
    CStatic m_stLine;
    CStatic m_gbVersions;
    CStatic m_gbVersionsTitle;
    CLabel m_stProgram;
    CStatic m_stProgramVersion;
    CLabel m_stImport;
    CStatic m_stImportVersion;
    CStatic m_stLinked;
    CLabel m_stKezDbI;
    CStatic m_stKezDbIVersion;
    CLabel m_stKezArchive;
    CStatic m_stKezArchiveVersion;
    CLabel m_stKezDbImport;
    CStatic m_stKezDbImportVersion;
    CStatic m_gbLicense;
    CStatic m_gbLicenseTitle;
    CEdit m_edLicense;
    CButton m_pbCopy;
    CButton m_pbOk;
};

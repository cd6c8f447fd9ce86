#pragma once

// The target-folder dialog shown when an import starts: the server folder to import into
// and two options, with the folder name checked against the server's naming rule.

#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <string>

class CDlgInput : public CDialog
{
public:
    // All three are required; they are read when the dialog opens and written on OK.
    CDlgInput(std::wstring* folderName, std::uint32_t* convertToLowercase, std::uint32_t* importExternalReferences,
              CWnd* pParent);

    void OnPbModify();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    DECLARE_MESSAGE_MAP()

private:
    // The controls of template 262 at their places in dialog units.
    void CreateControls();
    // The option ImportDir and DoWarnMeAboutImportDir, or their defaults without options.
    static std::wstring GetImportDirOption();
    static bool GetWarnAboutImportDirOption();

public:
    std::wstring* m_pFolderName;
    std::uint32_t* m_pConvertToLowercase;
    std::uint32_t* m_pImportExternalReferences;
    CButton m_pbOk;
    CButton m_pbModify;
    CEdit m_edFolder;
    CCheckButton m_chkLowercase;
    CCheckButton m_chkExternalReferences;
    CButton m_pbCancel;
    CStatic m_stInfo;
};

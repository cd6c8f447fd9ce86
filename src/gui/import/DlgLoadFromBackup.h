#pragma once

// On resume: the selection tree from the backup lists, and the files still to import from
// FilesToImport.bak, each as a long step of the import dialog.

#include "gui/import/DlgCancelLongAction.h"

#include <cstdint>
#include <memory>
#include <string>

struct SLoadFilesToAnalyzeParams
{
    CVTreeCtrlEx* pTree = nullptr;
    int iList = -1;
    // 0: no progress bar.
    std::uint32_t uiProgressTotal = 0;
    std::wstring strBaseFolder;
    std::wstring strFolderPath;
    HTREEITEM hParent = TVI_ROOT;
    std::uint8_t ucChecked = 1;
    std::uint8_t ucRecurse = 0;
};

class CDlgLoadFilesToAnalyzeFromBackup : public CDlgCancelLongAction
{
public:
    CDlgLoadFilesToAnalyzeFromBackup(CWnd* pParent, std::uint64_t actionCode, const SLoadFilesToAnalyzeParams& params);
    static UINT Work(LPVOID pDlg);

protected:
    BOOL OnInitDialog() override;

public:
    SLoadFilesToAnalyzeParams m_params;
    std::unique_ptr<CStatusBarCtrl> m_pStatusBar;
    CProgressBar m_progress;
    CTreeFillerInfoForStandardDialog m_info{&m_stStatus, &m_stHeader, &m_stFramed};
};

struct SLoadFilesToImportParams
{
    int iList = -1;
    // The count to import; 0: no progress bar.
    std::uint32_t uiProgressTotal = 0;
};

class CDlgLoadFilesToImportFromBackup : public CDlgCancelLongAction
{
public:
    CDlgLoadFilesToImportFromBackup(CDlgImport* pParent, std::uint64_t actionCode,
                                    const SLoadFilesToImportParams& params);
    static UINT Work(LPVOID pDlg);

protected:
    BOOL OnInitDialog() override;

public:
    SLoadFilesToImportParams m_params;
    std::unique_ptr<CStatusBarCtrl> m_pStatusBar;
    CProgressBar m_progress;
};

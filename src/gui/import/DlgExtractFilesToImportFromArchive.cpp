#include "gui/import/DlgCancelLongAction.h"

class CDlgExtractFilesToImportFromArchive::CUserDataForCallbackForWriteArchiveToDisk
    : public Kez26Utilities::CCallbackUserData
{
public:
    CStatic* pStatus = nullptr;
    volatile std::uint8_t* pCancel = nullptr;
};

CDlgExtractFilesToImportFromArchive::CDlgExtractFilesToImportFromArchive(
    CWnd* pParent, std::uint64_t actionCode, const SExtractFilesToImportFromArchiveRequest& request)
    : CDlgCancelLongAction(pParent, actionCode), m_request(request)
{
}

BOOL CDlgExtractFilesToImportFromArchive::OnInitDialog()
{
    return StartLongAction(L"", L"", 500, &CDlgExtractFilesToImportFromArchive::Work);
}

UINT CDlgExtractFilesToImportFromArchive::Work(LPVOID pDlg)
{
    (void)pDlg;
    return 0;
}

void CDlgExtractFilesToImportFromArchive::DoExtract() {}

void CDlgExtractFilesToImportFromArchive::CallbackForWriteArchiveToDisk(const Kez26Utilities::SArchiveObjectInfo& info,
                                                                        Kez26Utilities::SArchiveWriteControl* control,
                                                                        Kez26Utilities::CCallbackUserData* userData)
{
    (void)info;
    (void)control;
    (void)userData;
}

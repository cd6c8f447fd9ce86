#include "gui/import/DlgCancelLongAction.h"
#include "gui/import/DlgImport.h"

class CDlgExtractFilesFromArchive::CUserDataForCallbackForWriteArchiveToDisk : public Kez26Utilities::CCallbackUserData
{
public:
    CStatic* pStatus = nullptr;
    CDlgImport* pDlgImport = nullptr;
    volatile std::uint8_t* pCancel = nullptr;
};

CDlgExtractFilesFromArchive::CDlgExtractFilesFromArchive(CDlgImport* pParent, std::uint64_t actionCode,
                                                         const SExtractFilesFromArchiveRequest& request)
    : CDlgCancelLongAction(pParent, actionCode), m_request(request)
{
}

BOOL CDlgExtractFilesFromArchive::OnInitDialog()
{
    return StartLongAction(L"", L"", 500, &CDlgExtractFilesFromArchive::Work);
}

UINT CDlgExtractFilesFromArchive::Work(LPVOID pDlg)
{
    (void)pDlg;
    return 0;
}

void CDlgExtractFilesFromArchive::DoExtract() {}

void CDlgExtractFilesFromArchive::CallbackForWriteArchiveToDisk(const Kez26Utilities::SArchiveObjectInfo& info,
                                                                Kez26Utilities::SArchiveWriteControl* control,
                                                                Kez26Utilities::CCallbackUserData* userData)
{
    (void)info;
    (void)control;
    (void)userData;
}

#include "gui/serverdiff/folders/RetrieveFoldersThreadManager.h"

#include "base/archives/KezArchives.h"
#include "base/platform/win/Kernel.h"
#include "gui/serverdiff/ServerDiffDefs.h"

CRetrieveFoldersThreadManager::~CRetrieveFoldersThreadManager()
{
    CloseWaitEvent();
}

void CRetrieveFoldersThreadManager::CloseWaitEvent()
{
    if (m_hWait) {
        ::CloseHandle(m_hWait);
        m_hWait = nullptr;
    }
}

bool CRetrieveFoldersThreadManager::InitFolderSide(CServerDiffTypeBaseFrame* frame, std::uint16_t handle,
                                                   CKezDbServerBase* session, std::uint32_t request, bool isLeft)
{
    CloseWaitEvent();
    m_nOutstandingJobs = 0;
    m_archive.Reset();
    m_strFailure.clear();
    if (!InitSide(frame, handle, session, isLeft))
        return false;
    if (!kez::serverdiff::IsServerSide(handle)) {
        if (!CKezArchives::Instance()->FindArchive(handle))
            return false;
        m_hWait = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!m_hWait)
            return false;
    }
    m_uiRequest = request;
    return true;
}

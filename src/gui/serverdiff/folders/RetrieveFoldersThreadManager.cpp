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
    m_strCurrentPath.clear();
    CloseWaitEvent();
    m_nOutstandingJobs = 0;
    m_folderIndex.clear();
    m_vecAwaiting.clear();
    m_setSeen.clear();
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

void CRetrieveFoldersThreadManager::PushPathComponent(const std::wstring& name)
{
    m_strCurrentPath += name;
    m_strCurrentPath += L'/';
}

void CRetrieveFoldersThreadManager::PopPathComponent()
{
    if (m_strCurrentPath.size() < 2) {
        m_strCurrentPath.clear();
        return;
    }
    const std::size_t slash = m_strCurrentPath.rfind(L'/', m_strCurrentPath.size() - 2);
    if (slash == std::wstring::npos)
        m_strCurrentPath.clear();
    else
        m_strCurrentPath.erase(slash + 1);
}

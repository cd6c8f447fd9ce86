#include "base/archives/VThreadFileOperation.h"

#include "base/platform/win/Messages.h"
#include "base/platform/win/ShellFileOperation.h"
#include "base/utilities/OSVersionInfo.h"

#include <tuple>

namespace {

// Paths as the shell reads them: each closed by a NUL, the list by one more.
void AppendToList(std::wstring& strList, const std::wstring& strPath)
{
    strList += strPath;
    strList += L'\0';
}

constexpr FILEOP_FLAGS kFlags = FOF_MULTIDESTFILES | FOF_WANTMAPPINGHANDLE | FOF_ALLOWUNDO;
constexpr FILEOP_FLAGS kSilentFlags =
    FOF_MULTIDESTFILES | FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

} // namespace

bool CVThreadFileOperation::SPathLess::operator()(const SFilePathParts& left, const SFilePathParts& right) const
{
    return std::tie(left.m_Extension, left.m_Name, left.m_Folder) <
           std::tie(right.m_Extension, right.m_Name, right.m_Folder);
}

CVThreadFileOperation::CVFinishedMessage::CVFinishedMessage(bool bCopy, CVThreadFileOperation* pThread,
                                                            CDynamicCastEnabler* pUserData)
    : m_bCopy(bCopy), m_pThread(pThread), m_pUserData(pUserData)
{
}

CVThreadFileOperation::CVFinishedMessage::~CVFinishedMessage() = default;

CVThreadFileOperation::CVThreadFileOperation(HWND hWndNotify, const std::wstring& strSource,
                                             const std::wstring& strDestination, bool bCopy, bool bSilent,
                                             HWND hWndOwner, bool bSelfDeleting, CDynamicCastEnabler* pUserData,
                                             bool bWakeEvent)
    : CVThread(nullptr, 3, 0, "FileOperation", bWakeEvent, bSelfDeleting), m_hWndNotify(hWndNotify),
      m_hWndOwner(hWndOwner), m_bCopy(bCopy), m_bSilent(bSilent), m_pUserData(pUserData)
{
    SFilePathParts Source;
    SFilePathParts Destination;
    Source.SetFullPath(strSource, true, nullptr);
    Destination.SetFullPath(strDestination, true, nullptr);
    AddPair(Source, Destination);
}

CVThreadFileOperation::CVThreadFileOperation(HWND hWndNotify, const SFilePathParts& Source,
                                             const SFilePathParts& Destination, bool bCopy, bool bSilent,
                                             HWND hWndOwner, bool bSelfDeleting, CDynamicCastEnabler* pUserData,
                                             bool bWakeEvent)
    : CVThread(nullptr, 3, 0, "FileOperation", bWakeEvent, bSelfDeleting), m_hWndNotify(hWndNotify),
      m_hWndOwner(hWndOwner), m_bCopy(bCopy), m_bSilent(bSilent), m_pUserData(pUserData)
{
    AddPair(Source, Destination);
}

CVThreadFileOperation::CVThreadFileOperation(HWND hWndNotify, const TPairs& vecPairs, bool bCopy, bool bSilent,
                                             HWND hWndOwner, bool bSelfDeleting, CDynamicCastEnabler* pUserData,
                                             bool bWakeEvent)
    : CVThread(nullptr, 3, 0, "FileOperation", bWakeEvent, bSelfDeleting), m_hWndNotify(hWndNotify),
      m_hWndOwner(hWndOwner), m_bCopy(bCopy), m_bSilent(bSilent), m_pUserData(pUserData)
{
    for (const auto& [Source, Destination] : vecPairs)
        AddPair(Source, Destination);
}

CVThreadFileOperation::~CVThreadFileOperation()
{
    // The body uses this object's members: end the thread before they go.
    if (GetManager() == nullptr && !IsSelfDeleting() && IsRunning()) {
        if (!IsStopRequested(nullptr))
            Stop(nullptr, 1);
        WaitForSingleObject(GetThreadHandle(), 300000);
    }
}

void CVThreadFileOperation::AddPair(const SFilePathParts& Source, const SFilePathParts& Destination)
{
    if (m_mapOperations.emplace(Destination, TSourceAndTarget(Source, SFilePathParts())).second)
        m_vecOrder.push_back(Destination);
}

UINT CVThreadFileOperation::GetFinishedMessageId()
{
    static const UINT s_id = kez::win::RegisterWindowMessageOwned<CVFinishedMessage>(
        L"CVThreadFileOperation::m_stcuiFinishedMessage", kez::win::EParamOwner::WParam);
    return s_id;
}

bool CVThreadFileOperation::CanBeAborted()
{
    const CVOSVersionInfo* pVersion = CVOSVersionInfo::Instance();
    return pVersion != nullptr && pVersion->GetMajorVersion() == 6 && pVersion->GetMinorVersion() == 1;
}

void CVThreadFileOperation::OnStopRequested()
{
    // The shell's stand-in shows no progress dialog that could be closed; a running
    // operation finishes, and a stop before the start is reported as aborted.
}

void CVThreadFileOperation::Post(CVFinishedMessage* pMessage)
{
    if (!PostMessageW(m_hWndNotify, GetFinishedMessageId(), reinterpret_cast<WPARAM>(pMessage), 0))
        delete pMessage;
}

DWORD CVThreadFileOperation::DoProcessing()
{
    PausePoint();

    CVFinishedMessage* pMessage = nullptr;
    if (m_hWndNotify != nullptr)
        pMessage = new CVFinishedMessage(m_bCopy, IsSelfDeleting() ? nullptr : this, m_pUserData.release());

    const bool bStopRequested = IsStopRequested(nullptr);
    if (m_vecOrder.empty() || bStopRequested) {
        if (pMessage == nullptr) {
            m_pUserData.reset();
            return 1;
        }
        if (m_vecOrder.empty())
            pMessage->m_bFailed = true;
        else
            pMessage->m_bAborted = true;
        Post(pMessage);
        return 1;
    }

    Sleep(0);
    std::wstring strSources;
    std::wstring strDestinations;
    bool bSameFolder = false;
    bool bPathsComplete = true;
    for (const SFilePathParts& Destination : m_vecOrder) {
        const TSourceAndTarget& entry = m_mapOperations.at(Destination);
        if (&Destination == &m_vecOrder.front())
            bSameFolder = entry.first.m_Folder == Destination.m_Folder;
        const std::wstring strSource = entry.first.GetFullPath();
        const std::wstring strDestination = Destination.GetFullPath();
        // An empty path would end the list early and pair the rest wrongly.
        bPathsComplete = bPathsComplete && !strSource.empty() && !strDestination.empty();
        AppendToList(strSources, strSource);
        AppendToList(strDestinations, strDestination);
        if (pMessage != nullptr) {
            pMessage->m_vecOrder.push_back(Destination);
            pMessage->m_mapOperations.emplace(Destination, entry);
        }
    }
    strSources += L'\0';
    strDestinations += L'\0';

    SHFILEOPSTRUCTW operation{};
    operation.hwnd = m_hWndOwner;
    operation.wFunc = m_bCopy ? FO_COPY : FO_MOVE;
    operation.pFrom = strSources.c_str();
    operation.pTo = strDestinations.c_str();
    operation.fFlags = m_bSilent ? kSilentFlags : kFlags;
    if (m_bCopy && bSameFolder)
        operation.fFlags |= FOF_RENAMEONCOLLISION;
    const int iResult = bPathsComplete ? SHFileOperationW(&operation) : static_cast<int>(ERROR_INVALID_PARAMETER);

    if (iResult != 0 || pMessage == nullptr) {
        SHFreeNameMappings(operation.hNameMappings);
        if (pMessage != nullptr) {
            pMessage->m_bFailed = true;
            Post(pMessage);
        } else
            m_pUserData.reset();
        return iResult != 0 ? 1 : 0;
    }

    pMessage->m_bAborted = operation.fAnyOperationsAborted != FALSE;
    const auto* pMappings = static_cast<const SHNAMEMAPPINGHANDLEW*>(operation.hNameMappings);
    if (pMappings != nullptr && pMappings->uNumberOfMappings > 0) {
        const SHNAMEMAPPINGW& mapping = pMappings->lpSHNameMapping[0];
        SFilePathParts OldPath;
        OldPath.SetFullPath(std::wstring(mapping.pszOldPath, static_cast<std::size_t>(mapping.cchOldPath)), true,
                            nullptr);
        if (SFilePathParts::IsValid(&OldPath, true)) {
            const auto it = pMessage->m_mapOperations.find(OldPath);
            if (it != pMessage->m_mapOperations.end()) {
                SFilePathParts NewPath;
                NewPath.SetFullPath(std::wstring(mapping.pszNewPath, static_cast<std::size_t>(mapping.cchNewPath)),
                                    true, nullptr);
                if (SFilePathParts::IsValid(&NewPath, true))
                    it->second.second = NewPath;
            }
        }
    }
    SHFreeNameMappings(operation.hNameMappings);
    Post(pMessage);
    return 0;
}

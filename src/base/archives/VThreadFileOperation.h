#pragma once

#include "base/abstractdata/FilePathParts.h"
#include "base/options/DynamicCastEnabler.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/VThread.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Copies or moves files, one or more pairs of source and destination, with the shell's file
// operation on a thread of its own, and reports the outcome to a window with
// GetFinishedMessageId(): wParam is a heap CVFinishedMessage that the receiver deletes,
// lParam 0.
class CVThreadFileOperation : public CVThread<CVThreadDataEmpty, CVThreadStopper<bool>, CVThreadManager>
{
public:
    // By extension, then name, then folder.
    struct SPathLess
    {
        bool operator()(const SFilePathParts& left, const SFilePathParts& right) const;
    };
    // Source and actual target (empty unless the destination was given another name).
    using TSourceAndTarget = std::pair<SFilePathParts, SFilePathParts>;
    // Destination -> source and actual target.
    using TOperations = std::map<SFilePathParts, TSourceAndTarget, SPathLess>;
    // The destinations in the order the pairs were given.
    using TOrder = std::vector<SFilePathParts>;
    using TPairs = std::vector<std::pair<SFilePathParts, SFilePathParts>>;

    class CVFinishedMessage : public CDynamicCastEnabler
    {
    public:
        CVFinishedMessage(bool bCopy, CVThreadFileOperation* pThread, CDynamicCastEnabler* pUserData);
        ~CVFinishedMessage() override;

        bool m_bCopy;
        bool m_bFailed = false;
        bool m_bAborted = false;
        // Null when the thread deletes itself.
        CVThreadFileOperation* m_pThread;
        std::unique_ptr<CDynamicCastEnabler> m_pUserData;
        TOrder m_vecOrder;
        TOperations m_mapOperations;
    };

    // Each full path is split into folder, name and extension.
    CVThreadFileOperation(HWND hWndNotify, const std::wstring& strSource, const std::wstring& strDestination,
                          bool bCopy, bool bSilent, HWND hWndOwner, bool bSelfDeleting, CDynamicCastEnabler* pUserData,
                          bool bWakeEvent);
    CVThreadFileOperation(HWND hWndNotify, const SFilePathParts& Source, const SFilePathParts& Destination, bool bCopy,
                          bool bSilent, HWND hWndOwner, bool bSelfDeleting, CDynamicCastEnabler* pUserData,
                          bool bWakeEvent);
    // A pair whose destination came before is dropped.
    CVThreadFileOperation(HWND hWndNotify, const TPairs& vecPairs, bool bCopy, bool bSilent, HWND hWndOwner,
                          bool bSelfDeleting, CDynamicCastEnabler* pUserData, bool bWakeEvent);
    ~CVThreadFileOperation() override;

    // 0 after a successful operation, 1 otherwise.
    DWORD DoProcessing() override;
    void OnStopRequested() override;

    // Whether a running operation can be abandoned when the program closes.
    static bool CanBeAborted();

    // "CVThreadFileOperation::m_stcuiFinishedMessage".
    static UINT GetFinishedMessageId();

    const TOrder& GetOrder() const { return m_vecOrder; }
    bool IsCopy() const { return m_bCopy; }
    const TOperations& GetOperations() const { return m_mapOperations; }

private:
    void AddPair(const SFilePathParts& Source, const SFilePathParts& Destination);
    // Posts the message, or deletes it when the post fails.
    void Post(CVFinishedMessage* pMessage);

    HWND m_hWndNotify;
    HWND m_hWndOwner;
    bool m_bCopy;
    bool m_bSilent;
    std::unique_ptr<CDynamicCastEnabler> m_pUserData;
    TOperations m_mapOperations;
    TOrder m_vecOrder;
};

#pragma once

// The retrieve threads of one side of the files comparison: the side's search on its server,
// or the path of its archive with the event that marks the end of the archive's content, and
// the request that says which file data to fetch.

#include "base/abstractdata/FilePathParts.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/files/ServerDiffFilesComparer.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CKezDbServerBase;
class CVDBSearchEx;

class CSearchThreadManager : public CRetrieveDataThreadManager
{
public:
    CSearchThreadManager();
    ~CSearchThreadManager() override;

    // Binds the manager to its side for a run; false for a server without a session, a side
    // the base refuses, an archive that is not open or a search that cannot be made.
    bool Prepare(CServerDiffTypeBaseFrame* frame, std::uint16_t handle, CKezDbServerBase* session,
                 std::uint32_t request, bool withKeywordCount, bool withKeywords, bool isLeft);

    // Reports a failed precondition when there is none.
    CVDBSearchEx* GetSearch() const;
    const kez::serverdiff::SFilesRequest& GetRequest() const { return m_request; }
    bool IsArchive() const { return m_bIsArchive; }
    const SFilePathParts& GetArchivePath() const { return m_archivePath; }
    HANDLE GetContentComplete() const { return m_hContentComplete; }
    bool IsStopRequested() const;

    // The counts while the side's threads run: the objects the search found so far (summed
    // from its status), the total once known, and the files matched.
    std::atomic<std::uint64_t> m_nFound{0};
    std::atomic<std::uint64_t> m_nKnownTotal{0};
    std::atomic<std::uint64_t> m_nMatched{0};
    // Set when a callback of the enumeration asked to stop.
    std::atomic<bool> m_bEnumStopped{false};

private:
    void CloseContentComplete();

    std::unique_ptr<CVDBSearchEx> m_pSearch;
    kez::serverdiff::SFilesRequest m_request;
    bool m_bIsArchive = false;
    SFilePathParts m_archivePath;
    HANDLE m_hContentComplete = INVALID_HANDLE_VALUE;
};

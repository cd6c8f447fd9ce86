#pragma once

// The retrieve threads of one side of the folders comparison: the request flags of the run and,
// for an archive side, the state of its level-by-level listing (the jobs still out, the event that ends the wait, the
// folders seen and still to list).

#include "base/platform/dbcommon/UUID.h"
#include "gui/serverdiff/ServerDiffTypeBaseFrame.h"
#include "gui/serverdiff/folders/ArchiveFoldersReader.h"

#include <cstdint>
#include <string>

class CRetrieveFoldersThreadManager : public CRetrieveDataThreadManager
{
public:
    CRetrieveFoldersThreadManager() = default;
    ~CRetrieveFoldersThreadManager() override;

    // Empties the archive state, closes an earlier wait event, runs InitSide; an
    // archive side must be open and gets a new wait event (manual reset, not signalled).
    virtual bool InitFolderSide(CServerDiffTypeBaseFrame* frame, std::uint16_t handle, CKezDbServerBase* session,
                                std::uint32_t request, bool isLeft);

    std::uint32_t GetRequest() const { return m_uiRequest; }
    HANDLE GetWaitEvent() const { return m_hWait; }

    // Archive side, on the user-interface thread (the count under the frame's lock).
    int m_nOutstandingJobs = 0;
    kez::serverdiff::CArchiveFoldersReader m_archive;
    // The run whose jobs this side waits for; answers of other runs are dropped.
    std::uint32_t m_uiRun = 0;
    // Why the side could not be read to its end (the archive failed or was closed); shown in
    // the side's status bar.
    std::wstring m_strFailure;

private:
    void CloseWaitEvent();

    std::uint32_t m_uiRequest = 0x80000000;
    HANDLE m_hWait = nullptr;
};

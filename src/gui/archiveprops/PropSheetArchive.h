#pragma once

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/ArchiveSegment.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezarchive/AFileHeader.h"
#include "gui/archiveprops/PropPageArchiveDebug.h"
#include "gui/archiveprops/PropPageArchiveDetails.h"
#include "gui/archiveprops/PropPageArchiveGeneral.h"
#include "gui/archiveprops/PropPageArchiveIntegrityCheck.h"
#include "gui/archiveprops/PropPageArchivePreview.h"
#include "gui/archiveprops/PropPageArchiveSegs.h"
#include "gui/controls/VPropSheetBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CVJobMessage;
struct SProgressWindowHandle;

// The modeless property sheet of one archive file. It never opens the archive itself: one
// segment job queued when its window is made brings the header, the integrity data and the
// segment table as job messages, which the sheet copies and its pages show. Several sheets,
// also of one archive, may be open at once; each receives only its own jobs' results.
// UI thread only.
class CVPropSheetArchive : public CVPropSheetBase
{
public:
    // The received-result flags.
    enum : std::uint16_t
    {
        kGotHeader = 1,
        kGotIntegrity = 2,
        kGotSegments = 4,
    };
    enum EPage : int
    {
        ePageGeneral = 0,
        ePageDetails = 1,
        ePagePreview = 2,
        ePageIntegrityCheck = 3,
        ePageInternals = 4,
        ePageSegments = 5,
        ePageCount = 6,
    };
    // The job kinds the sheet queues its changes with.
    static constexpr std::uint32_t kJobCompress = 10;
    static constexpr std::uint32_t kJobSetComment = 14;
    // How long the comment's apply waits for its job.
    static constexpr int kCommentWaitSeconds = 30;

    using MissingReferences = std::map<CUUID, std::vector<CAFileHeader>>;
    using Segments = std::multimap<std::uint64_t, SArchiveSegment>;

    // "Properties of Archive '<full path>'!"; true when the sheet was built and its window
    // requested.
    static bool Display(const SFilePathParts& archive, CWnd* pParent, int startPage);
    // The same, answering the open sheet (null when none was built).
    static CVPropSheetArchive* Open(const SFilePathParts& archive, CWnd* pParent, int startPage);
    static std::wstring TitleOf(const SFilePathParts& archive);

    CVPropSheetArchive(const SFilePathParts& archive, const std::wstring& title, bool bViewOnly, bool bKeepButtons,
                       CWnd* pParent, UINT startPage);
    ~CVPropSheetArchive() override;
    CVPropSheetArchive(const CVPropSheetArchive&) = delete;
    CVPropSheetArchive& operator=(const CVPropSheetArchive&) = delete;

    // Queues the packing of the archive, showing "compress".
    bool Compress();
    // Queues the new comment, showing "set archive comment".
    bool SetComment(const std::wstring& comment);
    // With show the shared progress window is opened or restarted with the text ("Processing
    // archive" when empty); without it the window is hidden.
    bool ShowProgress(const std::wstring& text, bool show = true);
    bool HideProgress();
    // Dispatches messages until the event is signalled (true), the sheet's window is gone,
    // the application quits or the seconds (0: no limit) have passed (false).
    bool WaitForEvent(HANDLE hEvent, int seconds);

    const SFilePathParts& GetArchive() const { return m_Archive; }
    std::uint16_t GetFlags() const { return m_usFlags; }
    bool HasFlag(std::uint16_t flag) const { return (m_usFlags & flag) != 0; }
    const SArchiveProperties& GetProperties() const { return m_Properties; }
    const MissingReferences& GetMissingReferences() const { return m_mapMissingReferences; }
    // The segment table; the first one received stays for the sheet's life.
    const Segments& GetSegments() const { return m_mapSegments; }
    // Why the archive could not be read: the library's reason of a failed load, empty while
    // none failed.
    const std::wstring& GetLoadError() const { return m_strLoadError; }
    bool HasLoadFailed() const { return m_bLoadFailed; }
    // The last comment job ended without storing anything (the archive could not be opened).
    bool HasCommentFailed() const { return m_bCommentFailed; }

    CVPropPageArchiveGeneral& GetGeneralPage() { return m_pageGeneral; }
    CVPropPageArchiveDetails& GetDetailsPage() { return m_pageDetails; }
    CVPropPageArchivePreview& GetPreviewPage() { return m_pagePreview; }
    CVPropPageArchiveIntegrityCheck& GetIntegrityCheckPage() { return m_pageIntegrityCheck; }
    CVPropPageArchiveDebug& GetInternalsPage() { return m_pageInternals; }
    CVPropPageArchiveSegs& GetSegmentsPage() { return m_pageSegments; }

    // What the sheet does with one job message (the sheet deletes it).
    void HandleJobMessage(CVJobMessage* pMessage);

    void OnOK() override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    LRESULT OnArchiveJobMessage(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;
    void OnJobFinished(std::uint32_t jobType);

    DECLARE_MESSAGE_MAP()

private:
    SFilePathParts m_Archive;
    SProgressWindowHandle* m_hProgress = nullptr;
    // Before the pages: the Segments page's rows refer to its texts.
    Segments m_mapSegments;
    CVPropPageArchiveGeneral m_pageGeneral;
    CVPropPageArchiveDetails m_pageDetails;
    CVPropPageArchivePreview m_pagePreview;
    CVPropPageArchiveIntegrityCheck m_pageIntegrityCheck;
    CVPropPageArchiveDebug m_pageInternals;
    CVPropPageArchiveSegs m_pageSegments;
    std::uint16_t m_usFlags = 0;
    SArchiveProperties m_Properties;
    MissingReferences m_mapMissingReferences;
    std::wstring m_strLoadError;
    bool m_bLoadFailed = false;
    bool m_bCompressPending = false;
    bool m_bCommentPending = false;
    bool m_bCommentFailed = false;
    bool m_bModeless = false;
    int m_iWaits = 0;
    bool m_bDeleteAfterWait = false;
};

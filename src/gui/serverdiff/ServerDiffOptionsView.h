#pragma once

// The options pane of the server diff window: the two sides (a connected server or an
// archive dropped onto the side's combo box), a folder or project on each side, the object
// type of the files comparison and what the lists show. Before a run PrepareOptionsForRun
// checks the choices and opens, or reuses, one diff session per compared server; the kinds
// read the run options while the run goes on.

#include "base/abstractdata/FilePathParts.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/Static.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class CKezDbServerBase;

// One side of the run options.
struct SServerDiffSide
{
    std::uint16_t handle = 0;
    CUUID folder;
    bool isFolder = true;
    CKezDbServerBase* session = nullptr;
};

class CServerDiffOptionsView : public CResizableFormView,
                               public CKezDbServerListForCbServer,
                               public ClipboardUtility::CKezDropable
{
    DECLARE_DYNCREATE(CServerDiffOptionsView)

public:
    static constexpr UINT IDD = 496;
    static constexpr std::size_t kLeft = 0;
    static constexpr std::size_t kRight = 1;

    // Keyword id to the objects that carry it, per archive.
    using KeywordObjects = std::map<std::uint16_t, std::set<CUUID>>;

    CServerDiffOptionsView();
    ~CServerDiffOptionsView() override;

    // kind: the kind index of the run, or kAllKinds. False after telling the user why.
    bool PrepareOptionsForRun(const std::uint32_t* kind);
    bool setServerHandle(std::uint16_t handle, std::uint32_t side);
    std::size_t SearchServerHandleInCb(const std::uint16_t* handle, std::uint32_t side);
    void FillCbType();
    bool OnArchiveDropped(CWnd* target, const SFilePathParts& archive);

    // The archive keyword map: filled by the files comparison while it reads an archive,
    // read by the keywords comparison. Safe from worker threads.
    KeywordObjects& GetArchiveKeywords(std::uint16_t archive);
    std::uint32_t GetArchiveKeywordObjectCount(std::uint16_t archive, std::uint16_t keyword);
    void EraseArchiveKeywords(std::uint16_t archive);

    // The run options, read by the kinds during a run.
    const SServerDiffSide& GetSide(std::size_t side) const { return m_sides[side]; }
    const SServerDiffSide& GetLeftSide() const { return m_sides[kLeft]; }
    const SServerDiffSide& GetRightSide() const { return m_sides[kRight]; }
    bool IsAnySideArchive() const;
    bool GetShowDifferences() const { return m_bShowDifferences; }
    bool GetShowOnlyMissing() const { return m_bShowOnlyMissing; }
    std::uint16_t GetType() const { return m_nType; }
    bool GetIgnoreHistorySize() const { return m_bIgnoreHistorySize; }
    // The current states of "Compare within specified folders/projects only" and
    // "Compare subfolders".
    bool IsCompareWithinFolders() const;
    bool IsCompareSubfolders() const;
    // The diff session of a server, null when none is open.
    CKezDbServerBase* GetDiffSession(std::uint16_t handle) const;

    void OnInitialUpdate() override;

protected:
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

    // The archive keyword map comes before the controls.
    mutable std::mutex m_archiveKeywordsLock;
    std::map<std::uint16_t, KeywordObjects> m_archiveKeywords;

    std::map<std::uint16_t, std::unique_ptr<CKezDbServerBase>> m_diffSessions;
    std::array<SServerDiffSide, 2> m_sides;
    std::uint16_t m_nDetachingServer = 0;
    bool m_bShowDifferences = true;
    bool m_bShowOnlyMissing = false;
    std::uint16_t m_nType = 0;
    bool m_bIgnoreHistorySize = true;
    bool m_bDestroying = false;
};

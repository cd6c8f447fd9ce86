#pragma once

// The options pane of the server diff window: the two sides (a connected server or an
// archive dropped onto the side's combo box), a folder or project on each side, the object
// type of the files comparison and what the lists show. Before a run PrepareOptionsForRun
// checks the choices and opens, or reuses, one diff session per compared server; the kinds
// read the run options while the run goes on.

#include "base/abstractdata/FilePathParts.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "gui/controls/CbServer.h"
#include "gui/controls/KezDbServerListForCbServer.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/CheckButton.h"
#include "gui/platform/ui/ColorCtrl.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/GroupBox.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/Static.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CKezDbServer;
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

    enum EControlId : UINT
    {
        kIdGbGeneral = 2065,
        kIdStServerLeft = 2061,
        kIdCbServerLeft = 2062,
        kIdStServerRight = 2063,
        kIdCbServerRight = 2064,
        kIdChkShowDifferences = 2067,
        kIdChkShowOnlyMissing = 2068,
        kIdGbFiles = 2066,
        kIdStType = 2070,
        kIdCbType = 2071,
        kIdChkIgnoreHistorySize = 2069,
        kIdChkFolders = 2806,
        kIdStFolderLeft = 2072,
        kIdEdFolderLeft = 2810,
        kIdPbBrowseLeft = 2811,
        kIdStFolderRight = 2073,
        kIdEdFolderRight = 2812,
        kIdPbBrowseRight = 2813,
        kIdChkSubfolders = 2807,
    };

    // The placeholder entry of an empty side combo.
    static constexpr const wchar_t* kPlaceholderText = L"Drag'n'drop an archive here!";
    static constexpr const wchar_t* kSelectFolderText = L"Select folder/project!";
    static constexpr const wchar_t* kAnyTypeText = L"any type";
    // The text colour of a folder edit that asks for a folder: RGB(233, 131, 0).
    static constexpr COLORREF kSelectFolderColor = 0x000083E9;
    // Design size of the form in dialog units.
    static constexpr int kTemplateWidth = 200;
    static constexpr int kTemplateHeight = 206;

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
    // read by the keywords comparison. The calls are safe from worker threads; the map that
    // GetArchiveKeywords hands out stays valid while the pane lives, but only its one filler
    // may touch it without the lock: other threads go through AddArchiveKeywordObject.
    KeywordObjects& GetArchiveKeywords(std::uint16_t archive);
    void AddArchiveKeywordObject(std::uint16_t archive, std::uint16_t keyword, const CUUID& object);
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
    // "Compare subfolders"; off the UI thread (a kind's worker) the states of the last
    // prepared run, since the controls belong to the UI thread.
    bool IsCompareWithinFolders() const;
    bool IsCompareSubfolders() const;
    // The diff session of a server, null when none is open.
    CKezDbServerBase* GetDiffSession(std::uint16_t handle) const;
    // Deletes the diff sessions of servers that left while a comparison may have used them,
    // unless a comparison still runs; a prepare does it too, and the window may call it once
    // its run ended.
    void ReleaseRetiredSessions();
    std::size_t GetRetiredSessionCount() const { return m_retiredSessions.size(); }

    void OnInitialUpdate() override;

    // ---- Controls and their handlers, public for the window and tests ----

    CCbServer& GetCbServerLeft() { return m_cbServerLeft; }
    CCbServer& GetCbServerRight() { return m_cbServerRight; }
    CCbServer& GetSideCombo(std::size_t side) { return side == kLeft ? m_cbServerLeft : m_cbServerRight; }
    CComboBox& GetCbType() { return m_cbType; }
    CCheckButton& GetChkShowDifferences() { return m_chkShowDifferences; }
    CCheckButton& GetChkShowOnlyMissing() { return m_chkShowOnlyMissing; }
    CCheckButton& GetChkIgnoreHistorySize() { return m_chkIgnoreHistorySize; }
    CCheckButton& GetChkFolders() { return m_chkFolders; }
    CCheckButton& GetChkSubfolders() { return m_chkSubfolders; }
    CStatic& GetSideLabel(std::size_t side) { return side == kLeft ? m_stServerLeft : m_stServerRight; }
    CStatic& GetFolderLabel(std::size_t side) { return side == kLeft ? m_stFolderLeft : m_stFolderRight; }
    CColorCtrl<CEdit>& GetFolderEdit(std::size_t side) { return side == kLeft ? m_edFolderLeft : m_edFolderRight; }
    CButton& GetBrowseButton(std::size_t side) { return side == kLeft ? m_pbBrowseLeft : m_pbBrowseRight; }
    // The handle of the side combo's selection; 0 without one.
    std::uint16_t GetSelectedHandle(std::size_t side);

    void OnSelchangeServerLeft();
    void OnSelchangeServerRight();
    void OnBnClickedCbShowDifferences();
    void OnBnClickedCbShowOnlyMissing();
    void OnBnClickedCbFolders();
    void OnBnClickedPbBrowseForFolderLeft();
    void OnBnClickedPbBrowseForFolderRight();
    LRESULT OnMsgAttachServer(WPARAM wParam, LPARAM lParam);
    LRESULT OnMsgArchiveJob(WPARAM wParam, LPARAM lParam);

    // mode 0 adds the placeholder to an empty combo, mode 1 removes it.
    bool EnsureArchivePlaceholder(CCbServer& combo, int mode);
    void UpdateSideLabel(std::size_t side);
    void UpdateFolderLabel(std::size_t side, const std::uint16_t* handle = nullptr);
    void SetFolderLeft(const CUUID& folder, bool isFolder, const std::wstring& path,
                       const std::uint16_t* handle = nullptr);
    void SetFolderRight(const CUUID& folder, bool isFolder, const std::wstring& path,
                        const std::uint16_t* handle = nullptr);
    void SmartSetFolder(std::size_t side);
    bool PrepareSide(std::size_t side);

protected:
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);

    bool OnPostAttachServer(CKezDbServer* server) override;
    bool OnPreDetachServer(CKezDbServer* server) override;
    void OnPostRemoveServerFromCb(CKezDbServer* server) override;
    void OnAfterChangingServer() override;

    // What the pane asks of a server and of the window; tests answer for servers the engine
    // cannot be (a Main server, a replication partner).
    virtual CKezDbI::EServerType GetServerTypeOf(CKezDbServer& server);
    virtual bool IsDeployPartnerOf(CKezDbServer& server, CKezDbServer& other);
    virtual bool IsDeployReplicationServerOf(CKezDbServer& server);
    // A new diff session of the server; null with the reason in *result.
    virtual CKezDbServerBase* CreateDiffSession(CKezDbServer& server, std::uint32_t* result);
    // The folder/project picker for the side's server: false when cancelled.
    virtual bool SelectFolder(std::uint16_t handle, const CUUID& start, CUUID& folder, bool& isFolder,
                              std::wstring& path);
    // Cancels the comparison of the pane's window, when one runs; true when one was cancelled.
    virtual bool CancelRunningComparison();
    // Whether the pane's window runs a comparison.
    virtual bool IsComparisonRunning();

    DECLARE_MESSAGE_MAP()

    // The archive keyword map comes before the controls.
    mutable std::mutex m_archiveKeywordsLock;
    std::map<std::uint16_t, KeywordObjects> m_archiveKeywords;

    CGroupBox m_gbGeneral;
    CStatic m_stServerLeft;
    CCbServer m_cbServerLeft;
    CStatic m_stServerRight;
    CCbServer m_cbServerRight;
    CCheckButton m_chkShowDifferences;
    CCheckButton m_chkShowOnlyMissing;
    CGroupBox m_gbFiles;
    CStatic m_stType;
    CComboBox m_cbType;
    CCheckButton m_chkIgnoreHistorySize;
    CCheckButton m_chkFolders;
    CStatic m_stFolderLeft;
    CColorCtrl<CEdit> m_edFolderLeft;
    CButton m_pbBrowseLeft;
    CStatic m_stFolderRight;
    CColorCtrl<CEdit> m_edFolderRight;
    CButton m_pbBrowseRight;
    CCheckButton m_chkSubfolders;

    std::map<std::uint16_t, std::unique_ptr<CKezDbServerBase>> m_diffSessions;
    std::array<SServerDiffSide, 2> m_sides;
    std::uint16_t m_nDetachingServer = 0;
    bool m_bShowDifferences = true;
    bool m_bShowOnlyMissing = false;
    std::uint16_t m_nType = 0;
    bool m_bIgnoreHistorySize = true;
    bool m_bDestroying = false;
    // The folder check boxes as the last prepared run found them, for worker threads.
    std::atomic<bool> m_bRunCompareWithinFolders{false};
    std::atomic<bool> m_bRunCompareSubfolders{true};

private:
    bool CreateControls();
    void AnchorControls();
    void SetFolder(std::size_t side, const CUUID& folder, bool isFolder, const std::wstring& path,
                   const std::uint16_t* handle);
    void ClearFolder(std::size_t side);
    void EnableFolderControls();
    // Removes the placeholder from both combos and adds it to each empty one.
    void RefreshPlaceholders();
    // The index of the entry with the handle; -1 when none.
    static int IndexOfHandle(CCbServer& combo, std::uint16_t handle);
    static int IndexOfText(CCbServer& combo, const std::wstring& text);
    static CKezDbServer* ConnectedServer(std::uint16_t handle);
    // Logs the session out; it is deleted once no comparison can use it.
    void RetireSession(std::uint16_t handle);

    // Diff sessions of servers that left, deleted by ReleaseRetiredSessions.
    std::vector<std::unique_ptr<CKezDbServerBase>> m_retiredSessions;
};

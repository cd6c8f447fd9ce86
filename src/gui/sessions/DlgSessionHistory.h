#pragma once

// "Session history": a snapshot of the pools' record of one pooled session of a server, or of
// all of them, one row per borrowing (CRowSessionHistory), sortable and exportable as
// tab-separated UTF-8 text. Modeless; every opening makes a new window, which never
// refreshes and deletes itself when it goes.

#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/servers/ExecuteSessionHistory.h"
#include "gui/controls/VListCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/Static.h"

#include <map>
#include <set>
#include <string>

class CWnd;

class CDlgSessionHistory : public CResizableDialog
{
public:
    static constexpr UINT IDD = 634;
    static constexpr int IDC_LC_HISTORY = 2771;
    static constexpr int IDC_ST_INFO = 2773;
    static constexpr int IDC_PB_SAVE_AS = 112;

    using Snapshot = std::map<int, SExecuteSessionHistory>;

    // Reads the history of the server's session from the execute pool, else from the work
    // pool; when neither has it, the histories of all the server's pooled sessions (the
    // execute pool's entry first) under no session name. Shows a new window owned by parent
    // when the snapshot holds a session; nothing otherwise.
    static void ShowForSession(CWnd* parent, unsigned short serverId, int sessionId, const std::wstring& application);
    // The same; the window shown, or null.
    static CDlgSessionHistory* OpenForSession(CWnd* parent, unsigned short serverId, int sessionId,
                                              const std::wstring& application);
    // The snapshot ShowForSession shows: true when it is that one session's.
    static bool ReadSnapshot(unsigned short serverId, int sessionId, Snapshot& snapshot);
    // A new window owned by parent (null: the main window); null when none could be made.
    static CDlgSessionHistory* Create(CWnd* parent);

    ~CDlgSessionHistory() override;

    BOOL OnInitDialog() override;

    // Fills the list and sets the texts and the title; an empty session name stands for all
    // sessions. The window shows then.
    void ShowHistory(const Snapshot& snapshot, const std::wstring& serverName, const std::wstring& sessionName,
                     CTimeVQZA snapshotTime);
    // "Save as...": asks for the file and writes every row to it.
    void OnPbSaveAs();
    // Writes the displayed columns' titles and every row in list order to the file, which
    // is either left as it was or replaced whole; false (the cause in errno) on failure.
    bool ExportTo(const std::wstring& path);

    CVListCtrl& GetList() { return m_lcHistory; }
    std::wstring GetInfoText() const;
    const std::wstring& GetServerName() const { return m_strServerName; }
    const std::wstring& GetSessionName() const { return m_strSessionName; }

protected:
    explicit CDlgSessionHistory(CWnd* parent);

    // The file chosen in the save dialog; false when the user cancelled.
    virtual bool ChooseExportFile(std::wstring& path);

    void OnCancel() override;
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    void CreateControls();
    void DefineColumns();

    // The texts the rows refer to: declared before the list, so they outlive its rows.
    std::map<int, std::wstring> m_mapSessionNames;
    std::set<std::wstring> m_setActions;
    CTimeVQZA m_SnapshotTime;
    std::wstring m_strServerName;
    std::wstring m_strSessionName;
    CVListCtrl m_lcHistory;
    CStatic m_stInfo;
    CButton m_pbSaveAs;
    CButton m_pbClose;
    bool m_bCreated = false;
};

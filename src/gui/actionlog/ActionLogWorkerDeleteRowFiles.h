#pragma once

// Deletes objects of one server: folder links, objects physically (with everything inside
// selected folders and projects, and with all they reference), or the links everywhere else
// than the selected place. Entries are made at once; a run deletes them on the worker session
// and, while it deletes something and something fails, starts again with the failed ones.

#include "gui/actionlog/ActionLogDeleteItems.h"
#include "gui/actionlog/ActionLogWorkerBaseRowFiles.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKezDbServerBase;
class CRowFiles;
class CWnd;

// The text of a delete mode in the "Mode" column; an unknown mode as mode 0.
struct ADTexterDeleteMode
{
    std::wstring& GetText(std::wstring& out, const unsigned short& mode) const;
};

class CActionLogWorkerDeleteRowFiles : public CActionLogWorkerBaseRowFiles
{
public:
    static constexpr std::int32_t kColPath = 4711;
    static constexpr std::int32_t kColFolder = 25;
    static constexpr std::int32_t kColMode = 30;

    explicit CActionLogWorkerDeleteRowFiles(std::uint16_t serverId);
    CActionLogWorkerDeleteRowFiles(const CActionLogWorkerDeleteRowFiles& other);
    ~CActionLogWorkerDeleteRowFiles() override;

    // The window, or null when none could be opened or it closed again (nothing to delete).
    static CDlgActionLog* OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows, CWnd* parent,
                                        bool reuse, HWND notifyWindow, unsigned mode);
    // The rows of the list's selection from start on (negative: the first selected row).
    static CDlgActionLog* OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list, int start, CWnd* parent,
                                                    bool reuse, HWND notifyWindow, unsigned mode);

    // The properties are shown for exactly one selected entry whose object still exists.
    void ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window) override;
    void DefineColumns(CVListCtrl::ColumnDefinitions& columns) override;
    bool GetColumnIds(CVListCtrl::ColumnSet& ids) override;
    bool HasToBePrepared(const std::vector<CRow*>& items) override { return false; }
    CActionLogWorkerBase* Clone() const override;
    // After a run that deleted something and left failed entries, the failed entries run
    // again, until a run deletes nothing or nothing fails.
    bool ConfirmStart() override;
    bool BeginProcessing() override;
    void EndProcessing() override;
    // A retry of the failed entries is due and has not started yet.
    bool IsRetryPending() const { return m_bRetryPending.load(); }
    bool ProcessItem(CDlgActionLog* window, CRow* item, bool& ok) override;
    int PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items) override { return eAdded; }
    int PrepareAddToActionLog(const std::vector<CRow*>& items) override;

    unsigned GetMode() const { return m_mode; }
    void SetMode(unsigned mode) { m_mode = mode; }
    void SetDeleted(bool deleted) { m_bDeleted = deleted; }
    // The several-links question; the default asks the user, owned by the window.
    void SetAsk(std::function<unsigned(const std::string& name)> ask) { m_ask = std::move(ask); }

private:
    unsigned m_mode = kez::actionlog::eDeleteFolderLinks;
    unsigned m_lastAnswer = kez::actionlog::eAnswerNo;
    bool m_bDeleted = true;
    std::atomic<bool> m_bRetryPending{false};
    std::function<unsigned(const std::string& name)> m_ask;
};

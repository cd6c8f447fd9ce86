#pragma once

// The display of an analysis that runs on a thread of its own: the analysis's logical
// controls mapped to a dialog's, each call run on the UI thread (the analysis waits for it)
// while the window lives. And the commands of the analysis tree the dialogs share.

#include "gui/controls/VListCtrl.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/platform/ui/Button.h"
#include "gui/platform/ui/ComboBox.h"
#include "gui/platform/ui/ProgressBar.h"
#include "gui/platform/ui/UiThread.h"
#include "gui/preparation/ServerCopyAnalysis.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class CMenu;

namespace kez::preparation {

class CDialogAnalysisDisplay : public IServerCopyAnalysisDisplay
{
public:
    // The dialog's controls the display writes.
    struct SControls
    {
        CWnd& window;
        CButton& ok;
        CVTreeCtrlEx& tree;
        CVListCtrl& warnings;
        CProgressCtrl& step;
        CProgressCtrl& detail;
    };
    // `ids`: pairs of a logical id and the id of the dialog's control that shows it.
    CDialogAnalysisDisplay(const SControls& controls, std::vector<std::pair<int, int>> ids);

    // The calls made afterwards do nothing.
    void Disconnect() { m_bConnected.store(false); }

    void SetItemText(int id, const std::wstring& text) override;
    void ShowItem(int id, bool show) override;
    void SetProgressRange(int id, std::uint64_t upper) override;
    void SetProgressPos(int id, std::uint64_t position) override;
    // Shows the bar too.
    void StepProgress(int id) override;
    void EnableOk(bool enable) override;
    void SetOkText(const std::wstring& text) override;
    HTREEITEM InsertTreeItem(HTREEITEM parent, const std::wstring& text, int image,
                             NVServerCopyEtcAnalysis::CTreeEntrySource* entry) override;
    void SetTreeItemColor(HTREEITEM item, unsigned long color) override;
    void RedrawTree() override;
    // The list owns an added row.
    void AddWarningRow(std::unique_ptr<NVServerCopyEtcAnalysis::CRowWarning> row) override;
    void EnsureLastWarningVisible() override;
    void Beep() override;
    void TypeFilterChanged(const STypeInfo&) override {}

protected:
    // False once the calls are to do nothing.
    virtual bool IsLive() const { return m_bConnected.load(); }

    template <class TFn> void Run(TFn&& fn)
    {
        if (!IsLive())
            return;
        kez::ui::RunOnUiThread([&] {
            if (IsLive() && m_controls.window.GetSafeHwnd())
                fn();
        });
    }
    CWnd* Control(int id);
    CProgressCtrl* Bar(int id);

    SControls m_controls;

private:
    std::vector<std::pair<int, int>> m_ids;
    std::atomic<bool> m_bConnected{true};
};

// A command of a dialog: a menu command (sent without a control) or a control's notification.
struct SDialogCommand
{
    bool menu;
    UINT code;
    int id;
    std::function<void()> run;
};
inline SDialogCommand MenuCommand(UINT id, std::function<void()> run)
{
    return {true, 0, static_cast<int>(id), std::move(run)};
}
inline SDialogCommand ControlCommand(UINT code, int id, std::function<void()> run)
{
    return {false, code, id, std::move(run)};
}
// Runs the first of the commands that the message is; false when it is none of them.
bool RunDialogCommand(WPARAM wParam, LPARAM lParam, std::initializer_list<SDialogCommand> commands);

// The structure modes in the combo box, each with its mode as data, and `mode` selected; gives
// the mode in force. Without a target folder only "Rebuild original structure" (2), disabled.
int FillStructureModes(CComboBox& combo, int mode, bool hasTargetFolder);

// The entry an analysis tree's item stands for; null for none.
const NVServerCopyEtcAnalysis::CTreeEntrySource* TreeEntryOf(const CVTreeCtrlEx& tree, HTREEITEM item);
// An item without children that stands for an entry: a double click opens its properties.
bool IsLeafEntry(const CVTreeCtrlEx& tree, HTREEITEM item);
// The object-links menu for an entry's item, Properties its default on a leaf; `adjust` may
// change the menu before it shows.
void TrackEntryMenu(CVTreeCtrlEx& tree, CWnd& owner, const std::function<void(CMenu&)>& adjust = {});

bool IsServerConnected(std::uint16_t serverId);
// The message box for a source server that went away.
void ShowServerGone();
// The properties of the selected item's object on the server, owned by the dialog's parent's
// parent; the server-gone message when the server is not connected.
void ShowSelectedEntryProperties(CWnd& dialog, const CVTreeCtrlEx& tree, std::uint16_t serverId);

} // namespace kez::preparation

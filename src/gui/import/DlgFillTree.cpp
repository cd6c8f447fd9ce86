/*
 * Loads the children of checked but unfilled folders and archives in a tree, from disk or from a
 * list file, on a worker thread. OnInitDialog prepares an optional progress bar and starts the
 * worker; Work picks the filler that fits the source and runs DoFill from the requested root.
 * DoFill goes through the tree level by level: it descends into filled items and lets the filler
 * load the others. Tree access made here goes through RunOnUiThread, and the cancel flag is tested
 * before each item.
 */
#include "gui/import/DlgCancelLongAction.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/VTreeCtrl.h"
#include "gui/import/DlgImportIds.h"
#include "gui/import/TreeFillerFromDisk.h"
#include "gui/import/TreeFillerFromFile.h"
#include "gui/platform/ui/UiThread.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace {

// What the fill needs of one child item, read on the GUI thread.
struct SChildState
{
    UINT uiCheck = 0;
    STreeItemData* pData = nullptr;
    HTREEITEM hFirstChild = nullptr;
    // Tells real children from a placeholder, which is a child without item data.
    bool bFirstChildHasData = false;
    HTREEITEM hNext = nullptr;
};

// Reads everything in one visit to the GUI thread. The values then belong to the same moment, and
// the worker waits only once per item.
SChildState ReadChild(CVTreeCtrlEx& tree, HTREEITEM child)
{
    SChildState state;
    kez::ui::RunOnUiThread([&] {
        state.uiCheck = tree.GetItemState(child, TVIS_STATEIMAGEMASK) >> 12;
        state.pData = reinterpret_cast<STreeItemData*>(tree.GetItemData(child));
        state.hFirstChild = tree.GetChildItem(child);
        state.bFirstChildHasData = state.hFirstChild && tree.GetItemData(state.hFirstChild) != 0;
        state.hNext = tree.GetNextSiblingItem(child);
    });
    return state;
}

} // namespace

CDlgFillTree::CDlgFillTree(CWnd* pParent, std::uint64_t actionCode, SFillTreeRequest request)
    : CDlgCancelLongAction(pParent, actionCode), m_request(std::move(request))
{
    if (!m_request.pTree)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Filling the tree needs a tree!", false);
    // Two combinations are valid: source 0 with list file -1, or source 1 with a list file from 0
    // up. Any other is only reported.
    const bool fromDisk = m_request.uiSource == 0 && m_request.iListFile == -1;
    const bool fromList = m_request.uiSource == 1 && m_request.iListFile >= 0;
    if (!fromDisk && !fromList)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Source and list file of the fill do not match!", false);
    CreateLongActionWindow();
}

CDlgFillTree::~CDlgFillTree()
{
    // DoFill uses m_request, m_info and m_progress, so the worker has to end before these members
    // are destroyed.
    StopWorker();
}

BOOL CDlgFillTree::OnInitDialog()
{
    PrepareLongAction(m_request.uiSource == 1 ? L"Creating tree structure from file..."
                                              : L"Creating tree structure from disk...",
                      L"Creating tree structure... Please standby.");
    if (m_request.uiProgressMax != 0) {
        // Without the bars the step still runs, only without progress.
        auto statusBar = std::make_unique<CStatusBarCtrl>();
        if (statusBar->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, this,
                              kez::import::ids::IDC_STATUS_BAR)) {
            // Kept as a member before the progress bar is made, because the bar is created inside
            // it. m_info gets a bar only if both creations succeed.
            m_pStatusBar = std::move(statusBar);
            if (m_progress.Create(L"Progress:", m_pStatusBar.get(), 0, 100,
                                  static_cast<int>(std::min<std::uint32_t>(m_request.uiProgressMax, INT32_MAX)))) {
                m_progress.SetStep(1);
                m_info.SetProgressBar(&m_progress);
            }
        }
    }
    return StartWorkerAndTimer(400, &CDlgFillTree::Work);
}

UINT CDlgFillTree::Work(LPVOID pDlg)
{
    auto* dialog = static_cast<CDlgFillTree*>(pDlg);
    // The worker uses its own copy of the request; DoFill still reads uiSource from the member.
    SFillTreeRequest request = dialog->m_request;
    if (request.pTree) {
        std::unique_ptr<CTreeFillerBase> filler;
        if (request.uiSource == 1)
            filler =
                std::make_unique<CTreeFillerFromFile>(request.iListFile, kez::utils::WideToNarrow(request.strPath));
        else
            filler = std::make_unique<CTreeFillerFromDisk>(request.uiArchiveMode != 0, std::set<std::wstring>());
        dialog->DoFill(*filler, *request.pTree, request.hRoot, request.uiSource == 0 && request.uiArchiveMode != 0);
    }
    dialog->WorkEnded();
    return 0;
}

void CDlgFillTree::DoFill(CTreeFillerBase& filler, CVTreeCtrlEx& tree, HTREEITEM item, bool archiveDiskMode)
{
    HTREEITEM child = nullptr;
    kez::ui::RunOnUiThread([&] { child = tree.GetChildItem(item); });
    while (child) {
        // Leaves this level only. The callers' loops make the same test, so a cancel unwinds the
        // whole recursion.
        if (*GetCancelFlag() == 1)
            return;
        const SChildState state = ReadChild(tree, child);
        const HTREEITEM current = child;
        // The next sibling is taken before the item is filled, so the loop can use continue
        // anywhere below.
        child = state.hNext;
        // 0 is no check box and 1 is unchecked; such an item is skipped together with its subtree.
        if (state.uiCheck <= 1)
            continue;
        if (!state.pData) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Checked tree item without data!", false);
            continue;
        }
        const std::uint8_t type = state.pData->ucType;
        if (type != eImportFileTypeFolder && type != eImportFileTypeArchive)
            continue;
        // A filled item is not loaded again, but searched for unfilled items further down. Real
        // children count as filled even when the flag is not set.
        if (state.pData->bFilled || state.bFirstChildHasData) {
            DoFill(filler, tree, current, archiveDiskMode);
            continue;
        }
        if (!state.hFirstChild) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Unfilled tree item without placeholder!", false);
            continue;
        }
        const bool archive = type == eImportFileTypeArchive;
        // An archive's content is not on disk: it keeps its placeholder until expanded.
        if (!(archiveDiskMode && archive))
            kez::ui::RunOnUiThread([&] { tree.DeleteItem(state.hFirstChild); });
        // Refers to the text inside the item's data, so the item has to exist until Fill has
        // returned.
        const std::wstring& path = state.pData->strPath;
        m_stMain.SetWindowTextW((L"Loading '" + path + L"'... Please standby.").c_str());
        std::wstring folder = path;
        // An archive's entries are found under its path without the extension: D:/in/cars.zip is
        // filled as D:/in/cars.
        if (archive) {
            const std::size_t dot = folder.rfind(L'.');
            if (dot != std::wstring::npos)
                folder.erase(dot);
        }
        filler.Fill(tree, folder, &current, true, true, GetCancelFlag(), &m_info);
        // A list's recursive fill leaves archive items with placeholders: their entries
        // come from the same list.
        if (m_request.uiSource == 1)
            DoFill(filler, tree, current, archiveDiskMode);
    }
}

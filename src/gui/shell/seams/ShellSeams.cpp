/*
 * Gives each of ten service interfaces a slot paired with a default object that reports nothing
 * present and does nothing. A Set function passes its pointer to the slot and returns the slot's
 * answer, and the matching Get returns the slot's current object by reference, so callers need no
 * null test. The slots are independent: installing one service leaves the others as they were.
 * IsDeployAgentServiceRunning is the one function here that uses a service itself, combining the
 * agent's executable path with a look at the running processes.
 */
#include "gui/shell/seams/ShellSeams.h"

#include "base/utilities/SeamSlot.h"
#include "gui/shell/startup/RunningProcesses.h"

namespace kez::shell {

namespace {

class CNoLocalDeployAgent : public ILocalDeployAgent
{
public:
    bool IsInstalled(std::wstring* folder) override
    {
        // The pointer is optional. Clearing the string keeps a path from an earlier call from
        // surviving next to the answer false.
        if (folder)
            folder->clear();
        return false;
    }
    // IsDeployAgentServiceRunning passes this path on without calling IsInstalled first, so the
    // empty string alone has to express that there is no agent.
    std::wstring GetServiceExecutable() override { return std::wstring(); }
};

class CNoDeployAgentSearch : public IDeployAgentSearch
{
public:
    void SetSearchOnFirstShow() override {}
    void SearchForRunningDeployAgents(bool) override {}
};

class CNoImportDialogHost : public IImportDialogHost
{
public:
    CWnd* GetImportDialog() override { return nullptr; }
    // Lies outside the kinds 1 to 5, so it agrees with the null window from GetImportDialog.
    int GetImportKind() override { return 0; }
    // Must be overridden, because the interface's own body answers true and would offer a dialog
    // that CreateImportDialog then fails to make.
    bool CanCreateImportDialog() override { return false; }
    bool CreateImportDialog(CWnd*, int) override { return false; }
    void FreeImportDialog() override {}
    // Answers true so that a missing dialog does not hold up a close. The caller's flag is written
    // as well, since no question was put to the user.
    bool IsImportDialogClosable(bool* asked) override
    {
        if (asked)
            *asked = false;
        return true;
    }
};

class CNoArchiveJobMessages : public IArchiveJobMessages
{
public:
    void DiscardPendingMessages() override {}
};

// Overrides just the pure functions; the interface's other functions, such as StopSearch and
// DropServer, already have bodies that do nothing.
class CNoExploreSearch : public IExploreSearch
{
public:
    void LoadSearchHistory() override {}
    void SaveSearchHistory() override {}
    bool HasSearchForm() override { return false; }
    bool IsSearchRunning() override { return false; }
    // False holds even with startNow set, so a caller must not expect a search to follow.
    bool SetUpSearch(unsigned short, const CUUID&, const std::wstring&, bool, HWND) override { return false; }
    void SetSearchText(const std::wstring&, bool) override {}
};

// The two nulls differ in effect: a null class leaves a view empty, while a null toolbar still
// leads to a plain one built from its resource.
class CEmptyExploreWindows : public IExploreWindows
{
public:
    const CRuntimeClass* GetViewClass(EExploreView) override { return nullptr; }
    CMFCToolBar* NewToolBar(UINT) override { return nullptr; }
};

class CNoExploreLayoutState : public IExploreLayoutState
{
public:
    void LoadListSettings(CVExploreFrame*, const std::wstring&) override {}
    void SaveListSettings(CVExploreFrame*, const std::wstring&) override {}
};

class CNoMonitorServersFrame : public IMonitorServersFrame
{
public:
    bool IsAvailable() override { return false; }
    CFrameWnd* GetFrame() override { return nullptr; }
    CFrameWnd* CreateFrame(CWnd*) override { return nullptr; }
    void RemoveFrame() override {}
};

class CNoTavikImportSheet : public ITavikImportSheet
{
public:
    bool HasSheet() override { return false; }
    bool IsSheetClosable(bool* asked) override
    {
        if (asked)
            *asked = false;
        return true;
    }
};

class CNoArchiveFileOperations : public IArchiveFileOperations
{
public:
    // Writes the kind as well as the count: 0 lies outside 1 to 3, so it cannot be mistaken for
    // running copies or moves.
    int GetRunningOperations(int* kind) override
    {
        if (kind)
            *kind = 0;
        return 0;
    }
    bool CanAbortOperations() override { return false; }
};

TSeamSlot<ILocalDeployAgent, CNoLocalDeployAgent> g_localDeployAgent;
TSeamSlot<IDeployAgentSearch, CNoDeployAgentSearch> g_deployAgentSearch;
TSeamSlot<IImportDialogHost, CNoImportDialogHost> g_importDialogHost;
TSeamSlot<IArchiveJobMessages, CNoArchiveJobMessages> g_archiveJobMessages;
TSeamSlot<IExploreSearch, CNoExploreSearch> g_exploreSearch;
TSeamSlot<IExploreWindows, CEmptyExploreWindows> g_exploreWindows;
TSeamSlot<IExploreLayoutState, CNoExploreLayoutState> g_exploreLayoutState;
TSeamSlot<IMonitorServersFrame, CNoMonitorServersFrame> g_monitorServersFrame;
TSeamSlot<ITavikImportSheet, CNoTavikImportSheet> g_tavikImportSheet;
TSeamSlot<IArchiveFileOperations, CNoArchiveFileOperations> g_archiveFileOperations;

} // namespace

// The answer can be handed back to this function later to restore the earlier state, which suits a
// temporary replacement.
ILocalDeployAgent* SetLocalDeployAgent(ILocalDeployAgent* p)
{
    return g_localDeployAgent.Set(p);
}

// The reference leads to the object installed at the time of the call. Fetch it again after a Set
// instead of keeping it, or calls still reach the replaced object.
ILocalDeployAgent& GetLocalDeployAgent()
{
    return g_localDeployAgent.Get();
}

bool IsDeployAgentServiceRunning()
{
    // An empty executable recognises no process.
    const SProgramExecutables executables = GetProgramExecutables(GetLocalDeployAgent().GetServiceExecutable());
    int agents = 0;
    // Both conditions are needed: a failed evaluation gives false just as a count of 0 does, so
    // false does not prove that no agent runs. A successful evaluation with 2 agents gives true.
    return EvaluateRunningProcesses(executables, nullptr, nullptr, &agents) && agents > 0;
}

IDeployAgentSearch* SetDeployAgentSearch(IDeployAgentSearch* p)
{
    return g_deployAgentSearch.Set(p);
}

IDeployAgentSearch& GetDeployAgentSearch()
{
    return g_deployAgentSearch.Get();
}

IImportDialogHost* SetImportDialogHost(IImportDialogHost* p)
{
    return g_importDialogHost.Set(p);
}

IImportDialogHost& GetImportDialogHost()
{
    return g_importDialogHost.Get();
}

IArchiveJobMessages* SetArchiveJobMessages(IArchiveJobMessages* p)
{
    return g_archiveJobMessages.Set(p);
}

IArchiveJobMessages& GetArchiveJobMessages()
{
    return g_archiveJobMessages.Get();
}

IExploreSearch* SetExploreSearch(IExploreSearch* p)
{
    return g_exploreSearch.Set(p);
}

IExploreSearch& GetExploreSearch()
{
    return g_exploreSearch.Get();
}

IExploreWindows* SetExploreWindows(IExploreWindows* p)
{
    return g_exploreWindows.Set(p);
}

IExploreWindows& GetExploreWindows()
{
    return g_exploreWindows.Get();
}

IExploreLayoutState* SetExploreLayoutState(IExploreLayoutState* p)
{
    return g_exploreLayoutState.Set(p);
}

IExploreLayoutState& GetExploreLayoutState()
{
    return g_exploreLayoutState.Get();
}

IMonitorServersFrame* SetMonitorServersFrame(IMonitorServersFrame* p)
{
    return g_monitorServersFrame.Set(p);
}

IMonitorServersFrame& GetMonitorServersFrame()
{
    return g_monitorServersFrame.Get();
}

ITavikImportSheet* SetTavikImportSheet(ITavikImportSheet* p)
{
    return g_tavikImportSheet.Set(p);
}

ITavikImportSheet& GetTavikImportSheet()
{
    return g_tavikImportSheet.Get();
}

IArchiveFileOperations* SetArchiveFileOperations(IArchiveFileOperations* p)
{
    return g_archiveFileOperations.Set(p);
}

IArchiveFileOperations& GetArchiveFileOperations()
{
    return g_archiveFileOperations.Get();
}

} // namespace kez::shell

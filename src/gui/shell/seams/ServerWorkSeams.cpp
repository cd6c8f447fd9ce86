#include "gui/shell/seams/ServerWorkSeams.h"

#include "base/utilities/SeamSlot.h"

namespace kez::shell {

namespace {

class CNoServerImports : public IServerImports
{
public:
    bool IsImportRunningOnServer(unsigned short) override { return false; }
};

class CNoAddOnAssignments : public IAddOnAssignments
{
public:
    bool IsAssigningOnServer(unsigned short) override { return false; }
    bool IsFillRunning() override { return false; }
    void StopAssignment() override {}
    void StopFill() override {}
};

class CNoArchiveTransfers : public IArchiveTransfers
{
public:
    bool IsArchiveImportRunning(unsigned short) override { return false; }
    bool IsArchiveExportRunning(unsigned short) override { return false; }
    void DropServer(unsigned short) override {}
};

class CNoActionLogWork : public IActionLogWork
{
public:
    bool IsDirectDeployCopyRunning(unsigned short) override { return false; }
    bool IsLockRunning(unsigned short) override { return false; }
    bool IsUnlockRunning(unsigned short) override { return false; }
    bool IsArchiveDeletionRunning() override { return false; }
};

TSeamSlot<IServerImports, CNoServerImports> g_imports;
TSeamSlot<IAddOnAssignments, CNoAddOnAssignments> g_addOns;
TSeamSlot<IArchiveTransfers, CNoArchiveTransfers> g_archives;
TSeamSlot<IActionLogWork, CNoActionLogWork> g_actionLogs;

} // namespace

IServerImports* SetServerImports(IServerImports* p)
{
    return g_imports.Set(p);
}

IServerImports& GetServerImports()
{
    return g_imports.Get();
}

IAddOnAssignments* SetAddOnAssignments(IAddOnAssignments* p)
{
    return g_addOns.Set(p);
}

IAddOnAssignments& GetAddOnAssignments()
{
    return g_addOns.Get();
}

IArchiveTransfers* SetArchiveTransfers(IArchiveTransfers* p)
{
    return g_archives.Set(p);
}

IArchiveTransfers& GetArchiveTransfers()
{
    return g_archives.Get();
}

IActionLogWork* SetActionLogWork(IActionLogWork* p)
{
    return g_actionLogs.Set(p);
}

IActionLogWork& GetActionLogWork()
{
    return g_actionLogs.Get();
}

} // namespace kez::shell

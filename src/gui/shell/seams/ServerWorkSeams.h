#pragma once

// What runs on a server that a logout or a shutdown of it must wait for, asked of the
// windows that do the work. Each is an interface with a Set/Get pair: Set installs p (not
// owned, it must outlive every use; null installs the default again) and answers the one
// replaced; Get never answers null. Every default answers "nothing running". A server id
// of 255 means any server. UI thread only.

namespace kez::shell {

// The imports into a server: the 2.x import dialog and the Tavik import sheet.
class IServerImports
{
public:
    virtual ~IServerImports() = default;
    virtual bool IsImportRunningOnServer(unsigned short serverId) = 0;
};
IServerImports* SetServerImports(IServerImports* p);
IServerImports& GetServerImports();

// The assigned add-ons view of the explore frame.
class IAddOnAssignments
{
public:
    virtual ~IAddOnAssignments() = default;
    // Its assignment thread runs and works on the server.
    virtual bool IsAssigningOnServer(unsigned short serverId) = 0;
    // The view's fill thread runs.
    virtual bool IsFillRunning() = 0;
    // Asks the assignment thread to stop (its stop flag), without questions.
    virtual void StopAssignment() = 0;
    // Sets the view's stop flag and stops its fill thread.
    virtual void StopFill() = 0;
};
IAddOnAssignments* SetAddOnAssignments(IAddOnAssignments* p);
IAddOnAssignments& GetAddOnAssignments();

// The archive import and export frames.
class IArchiveTransfers
{
public:
    virtual ~IArchiveTransfers() = default;
    // A frame imports from an archive into the server.
    virtual bool IsArchiveImportRunning(unsigned short serverId) = 0;
    // A frame exports from the server to an archive.
    virtual bool IsArchiveExportRunning(unsigned short serverId) = 0;
    // The import frames, then the export frames, working on the server drop it.
    virtual void DropServer(unsigned short serverId) = 0;
};
IArchiveTransfers* SetArchiveTransfers(IArchiveTransfers* p);
IArchiveTransfers& GetArchiveTransfers();

// The action-log windows that are processing items of a server.
class IActionLogWork
{
public:
    virtual ~IActionLogWork() = default;
    // A direct deploy copy with the server as its source or one of its targets.
    virtual bool IsDirectDeployCopyRunning(unsigned short serverId) = 0;
    virtual bool IsLockRunning(unsigned short serverId) = 0;
    virtual bool IsUnlockRunning(unsigned short serverId) = 0;
    // An action-log window of the archive delete worker is processing, on any server.
    virtual bool IsArchiveDeletionRunning() = 0;
};
IActionLogWork* SetActionLogWork(IActionLogWork* p);
IActionLogWork& GetActionLogWork();

} // namespace kez::shell

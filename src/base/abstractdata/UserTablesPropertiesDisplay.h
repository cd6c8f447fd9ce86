#pragma once

// What CUserTablesUtilities::DisplayPropertiesOfUUID needs from the layers above: the
// connected server's session and object names (server connections) and the two property
// sheets (the shell). Both are installed at start-up; without them nothing is displayed.

#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <string>

class CKezDbI;
class CKezDbServerBase;
class CWnd;

namespace KezAD {

class IUserTablesServerView
{
public:
    virtual ~IUserTablesServerView() = default;

    // The server's session; null when it is not connected.
    virtual const CKezDbI* GetSession(const CKezDbServerBase& server) const = 0;
    // The name of an object of the file pool; empty when the UUID names none.
    virtual std::wstring GetName(const CKezDbServerBase& server, const CUUID& uuid) const = 0;
    // "name@host", as IServerDirectory::GetServerIdByName takes it.
    virtual std::wstring GetDisplayName(const CKezDbServerBase& server) const = 0;
};

class IUserTablesPropertiesDisplay
{
public:
    virtual ~IUserTablesPropertiesDisplay() = default;

    // The main frame's property sheet of a file-pool object.
    virtual void ShowProperties(CWnd* parent, unsigned short serverId, const CUUID& uuid, std::uint16_t type,
                                std::uint64_t size, const std::wstring& name) = 0;
    // The deploy-task property sheet of a scheduled task.
    virtual void DisplayDeployTask(CWnd* parent, const CKezDbServerBase& server, const CUUID& task) = 0;
};

// Install (null removes); the caller keeps each alive until it is removed.
void SetUserTablesServerView(const IUserTablesServerView* view);
const IUserTablesServerView* GetUserTablesServerView();
void SetUserTablesPropertiesDisplay(IUserTablesPropertiesDisplay* display);
IUserTablesPropertiesDisplay* GetUserTablesPropertiesDisplay();

} // namespace KezAD

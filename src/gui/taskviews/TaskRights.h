#pragma once

// Who may change a deploy task: an administrator of the task's server, or the user who owns
// the task.

#include "base/platform/dbcommon/VDBConstants.h"

#include <cstdint>
#include <string>

class CKezDbServer;

namespace kez::taskviews {

// The group whose members administer a server.
constexpr int kAdministratorsGroup = 1;

// The user logged in to server is an administrator there.
bool IsAdministrator(const CKezDbServer& server);

// The rule for the user userId of group groupId and the task's owner ownerId (0: none).
bool MayChangeTask(int groupId, int userId, int ownerId);
// The same for the user logged in to server.
bool MayChangeTask(const CKezDbServer& server, int ownerId);
// The same with the owner's user name (empty: none), looked up on the server serverId.
bool MayChangeTask(std::uint16_t serverId, const CKezDbServer& server, const std::wstring& owner);

// The server's text of a refusal, followed by its codes when one of them is not zero.
std::wstring RefusalText(const CVDBConstants::DBERROR& error);
// The message of a pause or continue of the task named name that the server refused with error
// (it takes task writes from administrators only).
std::wstring PauseRefusedText(const std::wstring& name, bool pause, const CVDBConstants::DBERROR& error);

} // namespace kez::taskviews

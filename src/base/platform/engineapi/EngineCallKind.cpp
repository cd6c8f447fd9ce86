/*
 * Keeps the table that pairs engine call ids with their names, and answers lookups from it. A
 * row's place follows from its id, so a name is found by index, not by a search, and the highest
 * id is the row count. That holds only while the ids run from 1 in steps of one, which is checked
 * at build time. The three public functions read this one constant table, so they agree with each
 * other and can be called from several threads without a lock.
 */
#include "base/platform/engineapi/EngineCallKind.h"

#include <array>

namespace kez::engine {

namespace {

// Row i holds id i + 1: openSession, id 1, is row 0 and emergencyShutdown, id 114, is row 113. The
// array's length is deduced from the rows, so a new kind needs no count adjusted, but it does need
// a row here, at the end, beside its enumerator. An enumerator 115 without a row would still pass
// the check below, yet get an empty name and stay out of the count.
constexpr std::array kKinds = {
    SEngineCallKind{EEngineCall::openSession, "OpenSession"},
    SEngineCallKind{EEngineCall::closeSession, "CloseSession"},
    SEngineCallKind{EEngineCall::login, "Login"},
    SEngineCallKind{EEngineCall::loginById, "LoginById"},
    SEngineCallKind{EEngineCall::logout, "Logout"},
    SEngineCallKind{EEngineCall::isSessionActive, "IsSessionActive"},
    SEngineCallKind{EEngineCall::setNotificationMask, "SetNotificationMask"},
    SEngineCallKind{EEngineCall::setSessionState, "SetSessionState"},
    SEngineCallKind{EEngineCall::setAppInfo, "SetAppInfo"},
    SEngineCallKind{EEngineCall::listSessions, "ListSessions"},
    SEngineCallKind{EEngineCall::disconnectSession, "DisconnectSession"},
    SEngineCallKind{EEngineCall::getSessionLimit, "GetSessionLimit"},
    SEngineCallKind{EEngineCall::setSessionLimit, "SetSessionLimit"},
    SEngineCallKind{EEngineCall::getServerTimes, "GetServerTimes"},
    SEngineCallKind{EEngineCall::sendMessage, "SendMessage"},
    SEngineCallKind{EEngineCall::sendGroupMessage, "SendGroupMessage"},
    SEngineCallKind{EEngineCall::sendCommand, "SendCommand"},
    SEngineCallKind{EEngineCall::sendSessionCommand, "SendSessionCommand"},
    SEngineCallKind{EEngineCall::answerCommand, "AnswerCommand"},
    SEngineCallKind{EEngineCall::shutdown, "Shutdown"},
    SEngineCallKind{EEngineCall::readDataStorePassword, "ReadDataStorePassword"},
    SEngineCallKind{EEngineCall::subscribe, "Subscribe"},
    SEngineCallKind{EEngineCall::unsubscribe, "Unsubscribe"},
    SEngineCallKind{EEngineCall::getUsers, "GetUsers"},
    SEngineCallKind{EEngineCall::getUser, "GetUser"},
    SEngineCallKind{EEngineCall::findUser, "FindUser"},
    SEngineCallKind{EEngineCall::addUser, "AddUser"},
    SEngineCallKind{EEngineCall::updateUser, "UpdateUser"},
    SEngineCallKind{EEngineCall::deleteUser, "DeleteUser"},
    SEngineCallKind{EEngineCall::setUserPassword, "SetUserPassword"},
    SEngineCallKind{EEngineCall::readUserPassword, "ReadUserPassword"},
    SEngineCallKind{EEngineCall::getGroups, "GetGroups"},
    SEngineCallKind{EEngineCall::getGroup, "GetGroup"},
    SEngineCallKind{EEngineCall::addGroup, "AddGroup"},
    SEngineCallKind{EEngineCall::updateGroup, "UpdateGroup"},
    SEngineCallKind{EEngineCall::deleteGroup, "DeleteGroup"},
    SEngineCallKind{EEngineCall::getKeywords, "GetKeywords"},
    SEngineCallKind{EEngineCall::getKeyword, "GetKeyword"},
    SEngineCallKind{EEngineCall::findKeyword, "FindKeyword"},
    SEngineCallKind{EEngineCall::addKeyword, "AddKeyword"},
    SEngineCallKind{EEngineCall::renameKeyword, "RenameKeyword"},
    SEngineCallKind{EEngineCall::deleteKeyword, "DeleteKeyword"},
    SEngineCallKind{EEngineCall::getObjectTypes, "GetObjectTypes"},
    SEngineCallKind{EEngineCall::writeObjectType, "WriteObjectType"},
    SEngineCallKind{EEngineCall::deleteObjectType, "DeleteObjectType"},
    SEngineCallKind{EEngineCall::getObject, "GetObject"},
    SEngineCallKind{EEngineCall::getPath, "GetPath"},
    SEngineCallKind{EEngineCall::findChild, "FindChild"},
    SEngineCallKind{EEngineCall::resolvePath, "ResolvePath"},
    SEngineCallKind{EEngineCall::addContainer, "AddContainer"},
    SEngineCallKind{EEngineCall::addContainerWithUuid, "AddContainerWithUuid"},
    SEngineCallKind{EEngineCall::addFiles, "AddFiles"},
    SEngineCallKind{EEngineCall::addFilesFrom, "AddFilesFrom"},
    SEngineCallKind{EEngineCall::rename, "Rename"},
    SEngineCallKind{EEngineCall::renameLink, "RenameLink"},
    SEngineCallKind{EEngineCall::moveContainer, "MoveContainer"},
    SEngineCallKind{EEngineCall::moveFile, "MoveFile"},
    SEngineCallKind{EEngineCall::getParent, "GetParent"},
    SEngineCallKind{EEngineCall::hasSubContainer, "HasSubContainer"},
    SEngineCallKind{EEngineCall::countFiles, "CountFiles"},
    SEngineCallKind{EEngineCall::remove, "Remove"},
    SEngineCallKind{EEngineCall::kill, "Kill"},
    SEngineCallKind{EEngineCall::setObjectKeywords, "SetObjectKeywords"},
    SEngineCallKind{EEngineCall::getObjectKeywords, "GetObjectKeywords"},
    SEngineCallKind{EEngineCall::enumTree, "EnumTree"},
    SEngineCallKind{EEngineCall::enumObjects, "EnumObjects"},
    SEngineCallKind{EEngineCall::enumByKeyword, "EnumByKeyword"},
    SEngineCallKind{EEngineCall::enumFolderLinks, "EnumFolderLinks"},
    SEngineCallKind{EEngineCall::executeRql, "ExecuteRql"},
    SEngineCallKind{EEngineCall::describeRqlTable, "DescribeRqlTable"},
    SEngineCallKind{EEngineCall::writeContent, "WriteContent"},
    SEngineCallKind{EEngineCall::readContent, "ReadContent"},
    SEngineCallKind{EEngineCall::getUnits, "GetUnits"},
    SEngineCallKind{EEngineCall::readUnit, "ReadUnit"},
    SEngineCallKind{EEngineCall::readUnitBytes, "ReadUnitBytes"},
    SEngineCallKind{EEngineCall::writeUnits, "WriteUnits"},
    SEngineCallKind{EEngineCall::readFileForCopy, "ReadFileForCopy"},
    SEngineCallKind{EEngineCall::getVersionTag, "GetVersionTag"},
    SEngineCallKind{EEngineCall::getHistory, "GetHistory"},
    SEngineCallKind{EEngineCall::getPicture, "GetPicture"},
    SEngineCallKind{EEngineCall::setPicture, "SetPicture"},
    SEngineCallKind{EEngineCall::enumReferences, "EnumReferences"},
    SEngineCallKind{EEngineCall::enumFileLinks, "EnumFileLinks"},
    SEngineCallKind{EEngineCall::setReferences, "SetReferences"},
    SEngineCallKind{EEngineCall::setHold, "SetHold"},
    SEngineCallKind{EEngineCall::duplicate, "Duplicate"},
    SEngineCallKind{EEngineCall::replaceFile, "ReplaceFile"},
    SEngineCallKind{EEngineCall::replaceReference, "ReplaceReference"},
    SEngineCallKind{EEngineCall::deleteItems, "DeleteItems"},
    SEngineCallKind{EEngineCall::checkIntegrity, "CheckIntegrity"},
    SEngineCallKind{EEngineCall::setRights, "SetRights"},
    SEngineCallKind{EEngineCall::setOwner, "SetOwner"},
    SEngineCallKind{EEngineCall::setDate, "SetDate"},
    SEngineCallKind{EEngineCall::addLink, "AddLink"},
    SEngineCallKind{EEngineCall::createFileWithContent, "CreateFileWithContent"},
    SEngineCallKind{EEngineCall::search, "Search"},
    SEngineCallKind{EEngineCall::getChecksum, "GetChecksum"},
    SEngineCallKind{EEngineCall::nextDuplicate, "NextDuplicate"},
    SEngineCallKind{EEngineCall::restoreFile, "RestoreFile"},
    SEngineCallKind{EEngineCall::getMonitoringData, "GetMonitoringData"},
    SEngineCallKind{EEngineCall::getCallCounters, "GetCallCounters"},
    SEngineCallKind{EEngineCall::nextDuplicateChecksum, "NextDuplicateChecksum"},
    SEngineCallKind{EEngineCall::setDiskLimit, "SetDiskLimit"},
    SEngineCallKind{EEngineCall::getClusterState, "GetClusterState"},
    SEngineCallKind{EEngineCall::getObjectTotals, "GetObjectTotals"},
    SEngineCallKind{EEngineCall::getServerChecksum, "GetServerChecksum"},
    SEngineCallKind{EEngineCall::getAddons, "GetAddons"},
    SEngineCallKind{EEngineCall::updateAddons, "UpdateAddons"},
    SEngineCallKind{EEngineCall::addAddonTemplate, "AddAddonTemplate"},
    SEngineCallKind{EEngineCall::updateAddonTemplate, "UpdateAddonTemplate"},
    SEngineCallKind{EEngineCall::removeAddonTemplate, "RemoveAddonTemplate"},
    SEngineCallKind{EEngineCall::updateAddonGroups, "UpdateAddonGroups"},
    SEngineCallKind{EEngineCall::getAddonAssignments, "GetAddonAssignments"},
    SEngineCallKind{EEngineCall::emergencyShutdown, "EmergencyShutdown"},
};

// Compares each row's id with its place in the table. One comparison per row catches a swap, a gap
// and a duplicate alike, since each leaves some row with an id other than its index plus one. With
// login and loginById swapped, row 2 would hold 4 where 3 is due.
constexpr bool IdsRunFromOne()
{
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        // A scoped enum does not convert to a number by itself, hence the cast to the type of the
        // index.
        if (static_cast<std::size_t>(kKinds[i].kind) != i + 1)
            return false;
    }
    return true;
}
// Evaluated while compiling, so a misplaced row stops the build and costs nothing at run time.
// EngineCallName depends on it: without it a wrong order would give wrong names and no error.
static_assert(IdsRunFromOne(), "the kinds are listed in id order");

} // namespace

// The span refers to the table itself, without a copy. The table has static storage, so the span
// and the names in it stay valid until the program ends.
std::span<const SEngineCallKind> EngineCallKinds() noexcept
{
    return kKinds;
}

// Takes a plain number, so it also copes with ids that match no enumerator: 1 gives "OpenSession",
// while 0 and 115 give an empty view. The view points at a string literal and may be kept.
std::string_view EngineCallName(std::uint32_t id) noexcept
{
    // The lower bound must be tested before the subtraction: id is unsigned, so 0 - 1 would wrap
    // to 4294967295 and index far outside the table. The upper bound includes size() because ids
    // start at 1.
    return id >= 1 && id <= kKinds.size() ? kKinds[id - 1].name : std::string_view();
}

// Since ids start at 1, an array indexed directly by id needs one element more than this count;
// one indexed by id - 1 needs exactly this many.
std::uint32_t EngineCallKindCount() noexcept
{
    return static_cast<std::uint32_t>(kKinds.size());
}

} // namespace kez::engine

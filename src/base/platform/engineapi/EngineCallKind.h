#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kez::engine {

// The kinds of engine calls the monitoring figures count, one per IServerEngine call that a
// session makes. The ids are part of the protocol and of the console's "Functions.txt": append
// new kinds at the end, never renumber or reuse one.
enum class EEngineCall : std::uint32_t
{
    openSession = 1,
    closeSession = 2,
    login = 3,
    loginById = 4,
    logout = 5,
    isSessionActive = 6,
    setNotificationMask = 7,
    setSessionState = 8,
    setAppInfo = 9,
    listSessions = 10,
    disconnectSession = 11,
    getSessionLimit = 12,
    setSessionLimit = 13,
    getServerTimes = 14,
    sendMessage = 15,
    sendGroupMessage = 16,
    sendCommand = 17,
    sendSessionCommand = 18,
    answerCommand = 19,
    shutdown = 20,
    readDataStorePassword = 21,
    subscribe = 22,
    unsubscribe = 23,
    getUsers = 24,
    getUser = 25,
    findUser = 26,
    addUser = 27,
    updateUser = 28,
    deleteUser = 29,
    setUserPassword = 30,
    readUserPassword = 31,
    getGroups = 32,
    getGroup = 33,
    addGroup = 34,
    updateGroup = 35,
    deleteGroup = 36,
    getKeywords = 37,
    getKeyword = 38,
    findKeyword = 39,
    addKeyword = 40,
    renameKeyword = 41,
    deleteKeyword = 42,
    getObjectTypes = 43,
    writeObjectType = 44,
    deleteObjectType = 45,
    getObject = 46,
    getPath = 47,
    findChild = 48,
    resolvePath = 49,
    addContainer = 50,
    addContainerWithUuid = 51,
    addFiles = 52,
    addFilesFrom = 53,
    rename = 54,
    renameLink = 55,
    moveContainer = 56,
    moveFile = 57,
    getParent = 58,
    hasSubContainer = 59,
    countFiles = 60,
    remove = 61,
    kill = 62,
    setObjectKeywords = 63,
    getObjectKeywords = 64,
    enumTree = 65,
    enumObjects = 66,
    enumByKeyword = 67,
    enumFolderLinks = 68,
    executeRql = 69,
    describeRqlTable = 70,
    writeContent = 71,
    readContent = 72,
    getUnits = 73,
    readUnit = 74,
    readUnitBytes = 75,
    writeUnits = 76,
    readFileForCopy = 77,
    getVersionTag = 78,
    getHistory = 79,
    getPicture = 80,
    setPicture = 81,
    enumReferences = 82,
    enumFileLinks = 83,
    setReferences = 84,
    setHold = 85,
    duplicate = 86,
    replaceFile = 87,
    replaceReference = 88,
    deleteItems = 89,
    checkIntegrity = 90,
    setRights = 91,
    setOwner = 92,
    setDate = 93,
    addLink = 94,
    createFileWithContent = 95,
    search = 96,
    getChecksum = 97,
    nextDuplicate = 98,
    restoreFile = 99,
    getMonitoringData = 100,
    getCallCounters = 101,
    nextDuplicateChecksum = 102,
    setDiskLimit = 103,
    getClusterState = 104,
    getObjectTotals = 105,
    getServerChecksum = 106,
    getAddons = 107,
    updateAddons = 108,
    addAddonTemplate = 109,
    updateAddonTemplate = 110,
    removeAddonTemplate = 111,
    updateAddonGroups = 112,
    getAddonAssignments = 113,
    emergencyShutdown = 114,
};

struct SEngineCallKind
{
    EEngineCall kind;
    std::string_view name;
};

// Every kind, in id order; ids run from 1 without a gap.
std::span<const SEngineCallKind> EngineCallKinds() noexcept;
// The name of a kind; empty for an id of none.
std::string_view EngineCallName(std::uint32_t id) noexcept;
// The number of kinds (the highest id).
std::uint32_t EngineCallKindCount() noexcept;

} // namespace kez::engine

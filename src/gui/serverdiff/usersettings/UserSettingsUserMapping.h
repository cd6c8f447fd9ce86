#pragma once

// The translation of the user of copied user settings: each source user id becomes the id
// the same user (by name) has on the target server, after asking the operator where the ids
// differ or the user is missing there; a missing user can be created on the target with its
// group. One mapping serves one view and lives for one copy run.

#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class CRow;

namespace kez::serverdiff {

struct SUserSettingsUser
{
    std::uint16_t id = 0;
    // False for a cached row without a name column; a null name reads as empty.
    bool hasName = true;
    std::wstring name;
    std::wstring fullName;
    std::uint16_t groupId = 0;
    bool active = true;
    std::uint16_t rights = 0;
};

struct SUserSettingsGroup
{
    std::uint16_t id = 0;
    std::wstring name;
    std::uint16_t rights = 0;
    bool active = true;
};

// What the mapping needs of the servers by server id (1 to 254): their caches for reading and
// their connections for writing.
class IUserSettingsServers
{
public:
    virtual ~IUserSettingsServers() = default;
    virtual bool HasConnection(std::uint16_t server) = 0;
    virtual std::wstring GetDisplayName(std::uint16_t server) = 0;
    // nullopt when the server's user cache has no row for the id.
    virtual std::optional<SUserSettingsUser> GetUser(std::uint16_t server, std::uint16_t userId) = 0;
    // The lowest id of a user of exactly that name; 0 for none.
    virtual std::uint16_t GetUserIdByName(std::uint16_t server, const std::wstring& name) = 0;
    virtual std::optional<SUserSettingsGroup> GetGroup(std::uint16_t server, std::uint16_t groupId) = 0;
    virtual std::uint16_t GetGroupIdByName(std::uint16_t server, const std::wstring& name) = 0;
    // The new group's id (the group's own id kept), 0 on failure.
    virtual unsigned AddGroup(std::uint16_t server, const SUserSettingsGroup& group) = 0;
    // Creates the user (its own id kept) on target in group targetGroup, with the password the
    // user has on source, which never leaves memory; the new user's id, 0 on failure.
    virtual int AddUserWithSourcePassword(std::uint16_t source, std::uint16_t target, const SUserSettingsUser& user,
                                          std::uint16_t targetGroup) = 0;
};

class CUserSettingsUserMapping
{
public:
    // The answers of the missing-name question to remember.
    static constexpr short kMissingNameNone = 0;
    static constexpr short kMissingNameSkip = 1;
    static constexpr short kMissingNameCopy = 2;
    // The buttons of the questions, as the box answers them.
    static constexpr int kCopySettings = IDYES;
    static constexpr int kSkipMissingName = IDNO;
    static constexpr int kContinue = IDYES;
    static constexpr int kSkipDifferentId = IDNO;
    static constexpr int kCreateUser = IDYES;
    static constexpr int kContinueWithoutUser = IDNO;
    static constexpr int kSkipMissingUser = IDCANCEL;

    static constexpr const wchar_t* kAlwaysText = L"Always perform this action.";
    static constexpr const wchar_t* kNoSourceUser = L"Failed to get source user!";
    static constexpr const wchar_t* kNoSourceGroup = L"Failed to get source group!";
    static constexpr const wchar_t* kGroupNotCreated = L"Failed to create group on destination server!";
    static constexpr const wchar_t* kUserNotCreated = L"Failed to create user!";

    explicit CUserSettingsUserMapping(IUserSettingsServers& servers) : m_servers(&servers) {}

    void SetServers(IUserSettingsServers& servers) { m_servers = &servers; }

    // The owner of the questions and error boxes.
    void SetOwner(HWND owner) { m_owner = owner; }

    // The start of a copy run: the map and all three remembered answers.
    void Reset();
    // The view's initialisation: the remembered missing-name answer.
    void ResetMissingNameAnswer() { m_missingNameAnswer = kMissingNameNone; }

    // The row's user column (columnId, on the copy's source side) translated for the target;
    // false when the row is not to be written. Ids outside 1 to 255 give false.
    bool PrepareRow(CRow& row, unsigned int columnId, std::uint16_t source, std::uint16_t target);
    // The target id of a source user, 0 when its rows are not copied.
    std::uint16_t TranslateUser(std::uint16_t sourceUserId, std::uint16_t source, std::uint16_t target);

    const std::map<std::uint16_t, std::uint16_t>& GetMap() const { return m_map; }
    int GetDifferentIdAnswer() const { return m_differentIdAnswer; }
    int GetMissingUserAnswer() const { return m_missingUserAnswer; }
    short GetMissingNameAnswer() const { return m_missingNameAnswer; }

private:
    // The pressed button, with remember set when the check box was ticked.
    int Ask(const std::wstring& text, UINT buttons, const std::map<int, std::wstring>& texts, bool& remember);
    void ShowError(const wchar_t* text);
    std::uint16_t MissingName(std::uint16_t sourceUserId, std::uint16_t source);
    std::uint16_t MissingUser(const std::wstring& name, std::uint16_t sourceUserId, std::uint16_t source,
                              std::uint16_t target);
    std::uint16_t CreateUser(std::uint16_t sourceUserId, std::uint16_t source, std::uint16_t target);

    IUserSettingsServers* m_servers;
    HWND m_owner = nullptr;
    std::map<std::uint16_t, std::uint16_t> m_map;
    int m_differentIdAnswer = 0;
    int m_missingUserAnswer = 0;
    short m_missingNameAnswer = kMissingNameNone;
};

// The servers of the console: the attached servers' caches (CVQZServersData) and connections
// (CKezDbServers). A user is created with CVDBUserTable::Add on the target's connection, its
// password read with CVDBAdmin::GetSpecialInfo on the source's; both need administrators,
// which the engines check.
class CUserSettingsConsoleServers : public IUserSettingsServers
{
public:
    bool HasConnection(std::uint16_t server) override;
    std::wstring GetDisplayName(std::uint16_t server) override;
    std::optional<SUserSettingsUser> GetUser(std::uint16_t server, std::uint16_t userId) override;
    std::uint16_t GetUserIdByName(std::uint16_t server, const std::wstring& name) override;
    std::optional<SUserSettingsGroup> GetGroup(std::uint16_t server, std::uint16_t groupId) override;
    std::uint16_t GetGroupIdByName(std::uint16_t server, const std::wstring& name) override;
    unsigned AddGroup(std::uint16_t server, const SUserSettingsGroup& group) override;
    int AddUserWithSourcePassword(std::uint16_t source, std::uint16_t target, const SUserSettingsUser& user,
                                  std::uint16_t targetGroup) override;
};

} // namespace kez::serverdiff

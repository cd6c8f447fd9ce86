#pragma once

// The servers to log in to automatically, kept in the registry below
// "\settings\general\login\logins", one numbered subkey per entry ("0001", "0002", ...).
// Each entry is a server row: server text ("name@NAMINGSERVICE"), type, version, user id and
// name, the password in its stored form (never a plain password), the system-administrator
// flag, the check state (takes part in auto-login) and the text colour of the server.
//
// Entries are keyed by the server text with the naming-service part upper-cased, so
// "a@host" and "a@HOST" are one entry and "A@host" another. Every operation holds the
// list's light lock, which is not re-entrant; rows handed out by Find belong to the list.

#include "base/abstractdata/RowServer.h"
#include "base/options/AutoLoginServersAccess.h"
#include "base/utilities/LightLock.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class CVListCtrl;

class CAutoLoginServers
{
public:
    // Entries beyond this many are not read: a list of that size was not made by anyone
    // checking boxes in the auto-login dialog, and reading it would stall start-up.
    static constexpr std::size_t kMaxEntries = 1000;

    CAutoLoginServers();
    CAutoLoginServers(const CAutoLoginServers& other);
    // Copies of the control's server rows in display order; the first row of another type
    // is reported ("Invalid case value") and ends the copy.
    explicit CAutoLoginServers(const CVListCtrl& list);
    CAutoLoginServers& operator=(const CAutoLoginServers& other);
    ~CAutoLoginServers();

    // The same entries with the same values, colours and check states in the same order.
    bool operator==(const CAutoLoginServers& other) const;
    bool operator!=(const CAutoLoginServers& other) const { return !(*this == other); }

    // Replaces the list with the registry's entries, in the order of their subkey names;
    // entries without a usable "Server" are skipped (logged, never shown).
    void Read();
    // Replaces the registry's entries with the list, numbered from "0001".
    void Write();
    void Clear();

    // Copies row in, or assigns it to the entry of the same key (which keeps its place).
    // False when the row's server text has no key.
    bool Add(const CRowServerCheckable& row, bool lock = true);
    // The list's own row of the server text (the host resolved as display names are), or null.
    CRowServerCheckable* Find(const std::wstring& server);
    bool SetChecked(const std::wstring& server, bool check);
    // Every entry's stored password becomes the no-password value.
    void ClearPasswords();
    // New copies, owned by the caller.
    void GetRows(std::vector<CRowServerCheckable*>& rows, bool checkedOnly) const;
    std::size_t GetCount() const;

    // "name@" and the naming service upper-cased (resolved first when asked); false for a
    // text without "@" or ending in it.
    static bool GetKey(const std::wstring& server, std::wstring& key, bool resolveHostAddress);

    // The row's stored values, defaults for missing columns.
    static std::wstring GetPassword(const CRowServer& row);
    static bool ModifyPassword(CRowServer& row, const std::wstring& stored);
    static unsigned char GetType(const CRowServer& row);
    static unsigned short GetUserId(const CRowServer& row);
    static std::wstring GetUserName(const CRowServer& row);
    static bool GetAsSysAdmin(const CRowServer& row);
    // The text colour of the server column, else of the whole row; 0 for none.
    static unsigned long GetTextColor(const CRowServer& row);
    static void SetTextColor(CRowServer& row, unsigned long color);

    // "SOFTWARE\talmo\kez|db\manager\settings\general\login\logins".
    static std::wstring GetRegistryPath();

    // The list as the option sets see it.
    CAutoLoginServersAccess& GetAccess() { return m_access; }

private:
    class CAccess : public CAutoLoginServersAccess
    {
    public:
        explicit CAccess(const CAutoLoginServers& list) : m_list(list) {}
        void ForEachServer(const std::function<void(const CRowServer&)>& visit) const override;

    private:
        const CAutoLoginServers& m_list;
    };

    void ClearUnlocked();

    std::vector<CRowServerCheckable*> m_vecRows;
    std::map<std::wstring, CRowServerCheckable*> m_mapIndex;
    mutable CVLightLock m_lock;
    CAccess m_access{*this};
};

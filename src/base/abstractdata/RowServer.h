#pragma once

// The row of one server in the console's stored server lists (auto-login, login, copy
// preparation, deploy options, search): the server's index and name as the key, then
// the login data that belong to it. The stored password is kept in its stored form and
// never decoded here.

#include "base/abstractdata/ADDBVersion.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowSpecialized.h"

#include <string>

class CRowServerPrimaryKey : public CRowSpecialized
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1, 2}) {}
    };
    static const CKey& GetKey();

    CRowServerPrimaryKey() = default;
    CRowServerPrimaryKey(const CRowServerPrimaryKey&) = default;
    CRowServerPrimaryKey(CRowServerPrimaryKey&&) noexcept = default;
    CRowServerPrimaryKey& operator=(const CRowServerPrimaryKey&) = default;
    CRowServerPrimaryKey& operator=(CRowServerPrimaryKey&&) noexcept = default;
    ~CRowServerPrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    bool SetServerId(const unsigned char& serverId) { return AddColumn(1, serverId); }
    bool SetServer(const std::wstring& server) { return AddColumn(2, server); }
    const std::wstring& GetServer() const { return GetColumn<std::wstring>(2); }
};

class CRowServer : public CRowServerPrimaryKey, public CColorable
{
public:
    enum EColumn : unsigned int
    {
        eColServerId = 1,
        eColServer = 2,
        eColType = 3,
        eColVersion = 4,
        eColUserId = 5,
        eColUserName = 6,
        eColPassword = 7,
        eColSize = 8, // bytes
        eColAsSysAdmin = 9,
    };

    CRowServer(const std::wstring& server, const unsigned char& type, const DBVERSION& version,
               const unsigned short& userId, const std::wstring& userName, const std::wstring& password,
               const bool& asSysAdmin, const unsigned char& serverId);
    // Without login data; the size only when given.
    CRowServer(const unsigned char& serverId, const std::wstring& server, const unsigned char& type,
               const DBVERSION& version, const unsigned long* size = nullptr);
    CRowServer(const CRowServer&) = default;
    CRowServer(CRowServer&&) noexcept = default;
    CRowServer& operator=(const CRowServer&) = default;
    CRowServer& operator=(CRowServer&&) noexcept = default;
    ~CRowServer() override = default;

    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowServer(*this); }
    KEZ_ROW_FORWARD_COLORABLE

    bool SetType(const unsigned char& type) { return AddColumn(eColType, type); }
    // An empty version is not stored.
    bool SetVersion(const DBVERSION& version);
    bool SetUserId(const unsigned short& userId) { return AddColumn(eColUserId, userId); }
    bool SetUserName(const std::wstring& userName) { return AddColumn(eColUserName, userName); }
    bool SetPassword(const std::wstring& password) { return AddColumn(eColPassword, password); }
    bool SetAsSysAdmin(const bool& asSysAdmin) { return AddColumn(eColAsSysAdmin, asSysAdmin); }

    const DBVERSION& GetVersion() const { return GetColumn<DBVERSION>(eColVersion); }

protected:
    // The defaults of a new row.
    static CRowServer MakeDefault();
};

class CRowServerCheckable : public CRowServer, public CCheckable
{
public:
    CRowServerCheckable(const std::wstring& server, const unsigned char& type, const DBVERSION& version,
                        const unsigned short& userId, const std::wstring& userName, const std::wstring& password,
                        const bool& asSysAdmin, const unsigned char& serverId)
        : CRowServer(server, type, version, userId, userName, password, asSysAdmin, serverId)
    {
    }
    CRowServerCheckable(const unsigned char& serverId, const std::wstring& server, const unsigned char& type,
                        const DBVERSION& version, const unsigned long* size = nullptr)
        : CRowServer(serverId, server, type, version, size)
    {
    }
    explicit CRowServerCheckable(const CRowServer& row, bool checked = false) : CRowServer(row), CCheckable(checked) {}
    CRowServerCheckable(const CRowServerCheckable&) = default;
    CRowServerCheckable(CRowServerCheckable&&) noexcept = default;
    CRowServerCheckable& operator=(const CRowServerCheckable&) = default;
    CRowServerCheckable& operator=(CRowServerCheckable&&) noexcept = default;
    ~CRowServerCheckable() override = default;

    CRow* CreateNew() const override { return new CRowServerCheckable(MakeDefault(), true); }
    CRow* Clone() const override { return new CRowServerCheckable(*this); }
    bool IsChecked() const override { return CCheckable::IsChecked(); }
    void SetCheck(const bool& checked) override { CCheckable::SetCheck(checked); }
};

class CRowServerCheckableIS : public CRowServerCheckable, public CImageableSmall
{
public:
    CRowServerCheckableIS(const std::wstring& server, const unsigned char& type, const DBVERSION& version,
                          const unsigned short& userId, const std::wstring& userName, const std::wstring& password,
                          const bool& asSysAdmin, const unsigned char& serverId)
        : CRowServerCheckable(server, type, version, userId, userName, password, asSysAdmin, serverId)
    {
    }
    CRowServerCheckableIS(const unsigned char& serverId, const std::wstring& server, const unsigned char& type,
                          const DBVERSION& version, const unsigned long* size = nullptr)
        : CRowServerCheckable(serverId, server, type, version, size)
    {
    }
    CRowServerCheckableIS(const CRowServer& row, bool checked, int imageSmall)
        : CRowServerCheckable(row, checked), CImageableSmall(imageSmall)
    {
    }
    CRowServerCheckableIS(const CRowServerCheckableIS&) = default;
    CRowServerCheckableIS(CRowServerCheckableIS&&) noexcept = default;
    CRowServerCheckableIS& operator=(const CRowServerCheckableIS&) = default;
    CRowServerCheckableIS& operator=(CRowServerCheckableIS&&) noexcept = default;
    ~CRowServerCheckableIS() override = default;

    CRow* CreateNew() const override { return new CRowServerCheckableIS(MakeDefault(), true, 0); }
    CRow* Clone() const override { return new CRowServerCheckableIS(*this); }
    int GetImageSmall(CImageList* = nullptr, CVListCtrl* = nullptr) override
    {
        return CImageableSmall::GetImageSmall();
    }
    void SetImageSmall(const int& image) override { CImageableSmall::SetImageSmall(image); }
};

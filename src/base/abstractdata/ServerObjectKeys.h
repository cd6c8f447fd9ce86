#pragma once

// Key rows of server objects (object types, users, groups, keywords): rows that hold
// only the key columns, to look an object up in a per-server cache or in a list's
// unique-key map.
//
// The cache keys (CVRowBaseForPrimaryKey family) hold the 16-bit id in column 1 and can
// clone themselves as their own class. The administration keys (CRowDbBasePrimaryKey
// family) hold the id in column 1 and, in column 2, a reference to a name that its
// owner keeps alive; both columns are key columns.

#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowSpecialized.h"

#include <string>

// ---- Keys of the per-server caches ----

class CVRowBaseForPrimaryKey : public CRowSpecialized
{
public:
    // A new row of the concrete key class with a copy of every column of this one; the
    // caller owns it.
    virtual CVRowBaseForPrimaryKey* ClonePrimaryKey() const = 0;

protected:
    CVRowBaseForPrimaryKey() = default;
    CVRowBaseForPrimaryKey(const CVRowBaseForPrimaryKey&) = default;
    CVRowBaseForPrimaryKey& operator=(const CVRowBaseForPrimaryKey&) = default;
    // Column 1: the id (0 is stored like any other id).
    explicit CVRowBaseForPrimaryKey(const unsigned short& id) { AddColumn(1, id); }
};

class CVRowDbTypePrimaryKey : public CVRowBaseForPrimaryKey
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    explicit CVRowDbTypePrimaryKey(const unsigned short& typeId) : CVRowBaseForPrimaryKey(typeId) {}
    CVRowDbTypePrimaryKey(const CVRowDbTypePrimaryKey&) = default;
    CVRowDbTypePrimaryKey& operator=(const CVRowDbTypePrimaryKey&) = default;
    ~CVRowDbTypePrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    CVRowBaseForPrimaryKey* ClonePrimaryKey() const override { return new CVRowDbTypePrimaryKey(*this); }

    const unsigned short& GetTypeID() const { return GetColumn<unsigned short>(1); }
};

class CVRowDbUserPrimaryKey : public CVRowBaseForPrimaryKey
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    explicit CVRowDbUserPrimaryKey(const unsigned short& userId) : CVRowBaseForPrimaryKey(userId) {}
    CVRowDbUserPrimaryKey(const CVRowDbUserPrimaryKey&) = default;
    CVRowDbUserPrimaryKey& operator=(const CVRowDbUserPrimaryKey&) = default;
    ~CVRowDbUserPrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    CVRowBaseForPrimaryKey* ClonePrimaryKey() const override { return new CVRowDbUserPrimaryKey(*this); }

    const unsigned short& GetUserID() const { return GetColumn<unsigned short>(1); }
};

class CVRowDbGroupPrimaryKey : public CVRowBaseForPrimaryKey
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    explicit CVRowDbGroupPrimaryKey(const unsigned short& groupId) : CVRowBaseForPrimaryKey(groupId) {}
    CVRowDbGroupPrimaryKey(const CVRowDbGroupPrimaryKey&) = default;
    CVRowDbGroupPrimaryKey& operator=(const CVRowDbGroupPrimaryKey&) = default;
    ~CVRowDbGroupPrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    CVRowBaseForPrimaryKey* ClonePrimaryKey() const override { return new CVRowDbGroupPrimaryKey(*this); }

    const unsigned short& GetGroupID() const { return GetColumn<unsigned short>(1); }
};

class CVRowDbKeywordPrimaryKey : public CVRowBaseForPrimaryKey
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    explicit CVRowDbKeywordPrimaryKey(const unsigned short& keywordId) : CVRowBaseForPrimaryKey(keywordId) {}
    CVRowDbKeywordPrimaryKey(const CVRowDbKeywordPrimaryKey&) = default;
    CVRowDbKeywordPrimaryKey& operator=(const CVRowDbKeywordPrimaryKey&) = default;
    ~CVRowDbKeywordPrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    CVRowBaseForPrimaryKey* ClonePrimaryKey() const override { return new CVRowDbKeywordPrimaryKey(*this); }

    const unsigned short& GetKeywordID() const { return GetColumn<unsigned short>(1); }
};

// ---- Keys of the administration rows ----

class CRowDbBasePrimaryKey : public CRowSpecialized
{
public:
    // Column 2 is left out for a null name.
    CRowDbBasePrimaryKey(const unsigned short& id, const std::wstring* name)
    {
        SetId(id);
        SetName(name);
    }
    ~CRowDbBasePrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override = 0;

    // Add: a present column keeps its value.
    bool SetId(const unsigned short& id) { return AddColumn(1, id); }
    // Add a reference to the name; false for a null name.
    bool SetName(const std::wstring* name);

    const unsigned short& GetId() const { return GetColumn<unsigned short>(1); }
    // The referenced name, null when there is none.
    const std::wstring* GetName() const;

protected:
    CRowDbBasePrimaryKey() = default;
    CRowDbBasePrimaryKey(const CRowDbBasePrimaryKey&) = default;
    CRowDbBasePrimaryKey& operator=(const CRowDbBasePrimaryKey&) = default;
};

class CRowDbGroupPrimaryKey : public CRowDbBasePrimaryKey
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1, 2}) {}
    };
    static const CKey& GetKey();

    CRowDbGroupPrimaryKey(const unsigned short& id, const std::wstring* name) : CRowDbBasePrimaryKey(id, name) {}
    CRowDbGroupPrimaryKey(const CRowDbGroupPrimaryKey&) = default;
    CRowDbGroupPrimaryKey& operator=(const CRowDbGroupPrimaryKey&) = default;
    ~CRowDbGroupPrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

protected:
    CRowDbGroupPrimaryKey() = default;
};

class CRowDbKeywordPrimaryKey : public CRowDbBasePrimaryKey
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1, 2}) {}
    };
    static const CKey& GetKey();

    CRowDbKeywordPrimaryKey(const unsigned short& id, const std::wstring* name) : CRowDbBasePrimaryKey(id, name) {}
    CRowDbKeywordPrimaryKey(const CRowDbKeywordPrimaryKey&) = default;
    CRowDbKeywordPrimaryKey& operator=(const CRowDbKeywordPrimaryKey&) = default;
    ~CRowDbKeywordPrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

protected:
    CRowDbKeywordPrimaryKey() = default;
};

class CRowDbTypePrimaryKey : public CRowDbBasePrimaryKey
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1, 2}) {}
    };
    static const CKey& GetKey();

    CRowDbTypePrimaryKey(const unsigned short& id, const std::wstring* name) : CRowDbBasePrimaryKey(id, name) {}
    CRowDbTypePrimaryKey(const CRowDbTypePrimaryKey&) = default;
    CRowDbTypePrimaryKey& operator=(const CRowDbTypePrimaryKey&) = default;
    ~CRowDbTypePrimaryKey() override = default;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

protected:
    CRowDbTypePrimaryKey() = default;
};

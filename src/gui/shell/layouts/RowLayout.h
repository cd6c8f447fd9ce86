#pragma once

#include "base/abstractdata/RowSpecialized.h"

#include <string>

// A row of the list of layouts: its key is the layout's name (column 1).
class CRowLayoutPrimaryKey : public CRowSpecialized
{
public:
    enum EColumn : unsigned int
    {
        eColName = 1,
        eColLocked = 2,
    };

    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({eColName}) {}
    };
    static const CKey& GetKey();

    CRowLayoutPrimaryKey() = default;
    explicit CRowLayoutPrimaryKey(const std::wstring& name) { AddColumn(eColName, name); }

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }
    // Empty for a row without a name.
    std::wstring GetName() const { return HasColumn(eColName) ? GetColumn<std::wstring>(eColName) : std::wstring(); }
};

// A layout with its lock flag (column 2, "Yes" or "No") and its colours.
class CRowLayout : public CRowLayoutPrimaryKey, public CColorable
{
public:
    // An empty name, locked.
    CRowLayout() : CRowLayout(std::wstring(), true) {}
    CRowLayout(const std::wstring& name, bool locked) : CRowLayoutPrimaryKey(name) { AddColumn(eColLocked, locked); }
    CRowLayout(const CRowLayout&) = default;
    CRowLayout& operator=(const CRowLayout&) = default;
    ~CRowLayout() override = default;

    CRow* CreateNew() const override { return new CRowLayout(); }
    CRow* Clone() const override { return new CRowLayout(*this); }
    KEZ_ROW_FORWARD_COLORABLE

    bool IsLocked() const { return HasColumn(eColLocked) && GetColumn<bool>(eColLocked); }
};

/*
 * Holds a name and a value as two text columns, both added in the constructor, so the getters find
 * them in new, blank and copied rows alike.
 */
#pragma once

// One line of a property list: column 1 the property's display text, column 2 its value text.

#include "base/abstractdata/RowSpecialized.h"

#include <string>

class CRowProperty : public CRowSpecialized
{
public:
    enum EColumn : unsigned
    {
        eColName = 1,
        eColValue = 2,
    };

    CRowProperty(const std::wstring& name, const std::wstring& value)
    {
        AddColumn(eColName, name);
        AddColumn(eColValue, value);
    }
    CRowProperty(const CRowProperty&) = default;
    CRowProperty& operator=(const CRowProperty&) = default;
    ~CRowProperty() override = default;

    // Gives a blank row of the same class, while Clone copies the texts too; both return a new
    // object that the caller takes over.
    CRow* CreateNew() const override { return new CRowProperty(L"", L""); }
    CRow* Clone() const override { return new CRowProperty(*this); }

    const std::wstring& GetName() const { return GetColumn<std::wstring>(eColName); }
    const std::wstring& GetValue() const { return GetColumn<std::wstring>(eColValue); }
};

#pragma once

// The data rows of the users, groups, keywords and types caches. Names refer to pooled
// strings; every value has a light lock of its own, so a reader on any thread can read an
// entry while the user-interface thread assigns new values to it.
//
//   column  group / user                       keyword / type
//   1       name, ADpMT<std::wstring>          name, ADpMT<std::wstring>
//   2       active, ADMT<bool>
//   3       rights, ADMT<unsigned short>
//   4       user: full name, ADpMT<std::wstring>
//   5       user: group id, ADMT<unsigned short>

#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/ADpMTString.h"
#include "base/serverdata/VRowBaseForData.h"

#include <string>

class CVRowDbNamedData : public CVRowBaseForData
{
public:
    enum EColumn : unsigned int
    {
        eColName = 1,
        eColActive = 2,
        eColRights = 3,
        eColFullName = 4,
        eColGroupId = 5,
    };

    // The column's locked holder, or null.
    const ADpMT<std::wstring>* GetpName() const { return FindText(eColName); }
    // The texts; empty without the column or a name.
    std::wstring GetName() const { return TextOf(eColName); }

    // Points column 1 (added when missing) at a pooled name.
    void SetName(const std::wstring* pooled) { SetText(eColName, pooled); }

protected:
    CVRowDbNamedData() = default;
    CVRowDbNamedData(const CVRowDbNamedData&) = default;
    explicit CVRowDbNamedData(const std::wstring* name) { SetText(eColName, name); }

    const ADpMT<std::wstring>* FindText(unsigned int column) const
    {
        return dynamic_cast<const ADpMT<std::wstring>*>(FindValue(column));
    }
    std::wstring TextOf(unsigned int column) const
    {
        const ADpMT<std::wstring>* holder = FindText(column);
        const std::wstring* text = holder ? holder->Get() : nullptr;
        return text ? *text : std::wstring();
    }
    void SetText(unsigned int column, const std::wstring* pooled)
    {
        if (KezAD::ADBase* holder = FindValue(column))
            holder->Assign(ADpMT<std::wstring>(pooled));
        else
            AddHolder(column, ADpMT<std::wstring>(pooled));
    }
    template <class T> T LockedValue(unsigned int column) const
    {
        const KezAD::ADBase* holder = FindValue(column);
        const auto* typed = holder && holder->GetValueTypeId() == KezAD::ADValueTypeId<T>()
                                ? static_cast<const AD<T>*>(holder)
                                : nullptr;
        const T* value = typed ? typed->Get() : nullptr;
        return value ? *value : T();
    }
    template <class T> void SetLockedValue(unsigned int column, const T& value)
    {
        if (KezAD::ADBase* holder = FindValue(column))
            holder->Assign(AD<T>(value));
        else
            AddHolder(column, ADMT<T>(AD<T>(value)));
    }
};

class CVRowDbKeywordData : public CVRowDbNamedData
{
public:
    explicit CVRowDbKeywordData(const std::wstring* name) : CVRowDbNamedData(name) {}
    CVRowDbKeywordData(const CVRowDbKeywordData&) = default;
    CRow* CreateNew() const override { return new CVRowDbKeywordData(nullptr); }
    CRow* Clone() const override { return new CVRowDbKeywordData(*this); }
    CVRowBaseForData* CreateCopy() const override { return new CVRowDbKeywordData(*this); }
};

class CVRowDbTypeData : public CVRowDbNamedData
{
public:
    explicit CVRowDbTypeData(const std::wstring* name) : CVRowDbNamedData(name) {}
    CVRowDbTypeData(const CVRowDbTypeData&) = default;
    CRow* CreateNew() const override { return new CVRowDbTypeData(nullptr); }
    CRow* Clone() const override { return new CVRowDbTypeData(*this); }
    CVRowBaseForData* CreateCopy() const override { return new CVRowDbTypeData(*this); }
};

class CVRowDbGroupData : public CVRowDbNamedData
{
public:
    CVRowDbGroupData(const std::wstring* name, bool active, unsigned short rights) : CVRowDbNamedData(name)
    {
        SetActive(active);
        SetRights(rights);
    }
    CVRowDbGroupData(const CVRowDbGroupData&) = default;
    CRow* CreateNew() const override { return new CVRowDbGroupData(nullptr, false, 0); }
    CRow* Clone() const override { return new CVRowDbGroupData(*this); }
    CVRowBaseForData* CreateCopy() const override { return new CVRowDbGroupData(*this); }

    bool IsActive() const { return LockedValue<bool>(eColActive); }
    unsigned short GetRights() const { return LockedValue<unsigned short>(eColRights); }
    void SetActive(bool active) { SetLockedValue<bool>(eColActive, active); }
    void SetRights(unsigned short rights) { SetLockedValue<unsigned short>(eColRights, rights); }
};

class CVRowDbUserData : public CVRowDbGroupData
{
public:
    CVRowDbUserData(const std::wstring* name, const std::wstring* fullName, unsigned short groupId, bool active,
                    unsigned short rights)
        : CVRowDbGroupData(name, active, rights)
    {
        SetFullName(fullName);
        SetGroupId(groupId);
    }
    CVRowDbUserData(const CVRowDbUserData&) = default;
    CRow* CreateNew() const override { return new CVRowDbUserData(nullptr, nullptr, 0, false, 0); }
    CRow* Clone() const override { return new CVRowDbUserData(*this); }
    CVRowBaseForData* CreateCopy() const override { return new CVRowDbUserData(*this); }

    const ADpMT<std::wstring>* GetpFullName() const { return FindText(eColFullName); }
    std::wstring GetFullName() const { return TextOf(eColFullName); }
    unsigned short GetGroupId() const { return LockedValue<unsigned short>(eColGroupId); }
    void SetFullName(const std::wstring* pooled) { SetText(eColFullName, pooled); }
    void SetGroupId(unsigned short groupId) { SetLockedValue<unsigned short>(eColGroupId, groupId); }
};

#pragma once

// Text, ordering and equality policies for KezAD values.
//
// A plain KezAD::ADTexterBase, ADLesserBase or ADEqualizerBase object handed to
// KezAD::GetText, IsLess or IsEqual stands for the value's own text, order or
// equality (decided by the policy's run-time type); any derived policy is called.
// A column-specific policy is ADTexter<T, Data> or ADLesser<T, Data> over a data class:
//
//     struct ADTexterDataMyFlags
//     {
//         std::wstring& GetText(std::wstring& out, const unsigned short& value) const;
//     };
//     struct ADLesserDataMyFlags
//     {
//         bool IsLess(const unsigned short& a, const unsigned short& b) const;
//     };
//     ADTexter<unsigned short, ADTexterDataMyFlags> texter;
//     KezAD::GetText(row.FindValue(17), text, texter, KezAD::GetGlobalDefaultNullTexter());
//
// Data classes hold only their settings (copied by Clone) and no mutable state, so a
// policy may be used from any thread. A data class serving both roles offers both.

#include "base/abstractdata/AD.h"

#include <cstdint>
#include <string>
#include <utility>

class CTextWithUShort;
class CTimeVQZA;

namespace KezAD {

class ADTexterBase
{
public:
    ADTexterBase() = default;
    ADTexterBase(const ADTexterBase&) = default;
    ADTexterBase& operator=(const ADTexterBase&) = default;
    virtual ~ADTexterBase() = default;
    // Only derived texters are asked; the plain base is never asked for a text.
    virtual std::wstring& GetText(std::wstring& out, const ADBase* holder) const;
    virtual ADTexterBase* Clone() const;
};

template <class D> class ADTexterBase_CRTP : public ADTexterBase
{
public:
    ADTexterBase* Clone() const override { return new D(static_cast<const D&>(*this)); }
};

class ADLesserBase
{
public:
    ADLesserBase() = default;
    ADLesserBase(const ADLesserBase&) = default;
    ADLesserBase& operator=(const ADLesserBase&) = default;
    virtual ~ADLesserBase() = default;
    virtual bool IsLess(const ADBase* a, const ADBase* b) const;
    virtual ADLesserBase* Clone() const;
};

template <class D> class ADLesserBase_CRTP : public ADLesserBase
{
public:
    ADLesserBase* Clone() const override { return new D(static_cast<const D&>(*this)); }
};

// No derived equalizer exists: every equality is the value's own.
class ADEqualizerBase
{
public:
    ADEqualizerBase() = default;
    ADEqualizerBase(const ADEqualizerBase&) = default;
    ADEqualizerBase& operator=(const ADEqualizerBase&) = default;
    virtual ~ADEqualizerBase() = default;
    virtual bool IsEqual(const ADBase* a, const ADBase* b) const;
    virtual ADEqualizerBase* Clone() const;
};

// The text of a null value.
class ADTexterNullBase
{
public:
    ADTexterNullBase() = default;
    ADTexterNullBase(const ADTexterNullBase&) = default;
    ADTexterNullBase& operator=(const ADTexterNullBase&) = default;
    virtual ~ADTexterNullBase() = default;
    virtual std::wstring& GetText(std::wstring& out) const = 0;
    virtual ADTexterNullBase* Clone() const = 0;
};

template <class D> class ADTexterNullBase_CRTP : public ADTexterNullBase
{
public:
    ADTexterNullBase* Clone() const override { return new D(static_cast<const D&>(*this)); }
};

// The process-wide null text: empty, set at start-up and never changed.
const std::wstring& GetGlobalNullText();
// The process-wide null order: nulls sort first.
bool GetGlobalNullIsLess();

class ADTexterNullGlobalDefault : public ADTexterNullBase_CRTP<ADTexterNullGlobalDefault>
{
public:
    std::wstring& GetText(std::wstring& out) const override;
};

// The text a column shows for null values.
class ADTexterNull : public ADTexterNullBase_CRTP<ADTexterNull>
{
public:
    explicit ADTexterNull(std::wstring text) : m_strText(std::move(text)) {}
    std::wstring& GetText(std::wstring& out) const override;
    const std::wstring& GetNullText() const { return m_strText; }

private:
    std::wstring m_strText;
};

// Whether a null value sorts before a non-null one.
class ADLesserNullBase
{
public:
    ADLesserNullBase() = default;
    ADLesserNullBase(const ADLesserNullBase&) = default;
    ADLesserNullBase& operator=(const ADLesserNullBase&) = default;
    virtual ~ADLesserNullBase() = default;
    virtual bool IsNullLess() const = 0;
    virtual ADLesserNullBase* Clone() const = 0;
};

template <class D> class ADLesserNullBase_CRTP : public ADLesserNullBase
{
public:
    ADLesserNullBase* Clone() const override { return new D(static_cast<const D&>(*this)); }
};

class ADLesserNullGlobalDefault : public ADLesserNullBase_CRTP<ADLesserNullGlobalDefault>
{
public:
    bool IsNullLess() const override;
};

// The value type's default text (its ADValueTraits).
struct ADTexterDataDefault
{
    template <class T> std::wstring& GetText(std::wstring& out, const T& value) const
    {
        return ADValueTraits<T>::GetText(out, value);
    }
};

} // namespace KezAD

template <class T, class Data> class ADTexter : public KezAD::ADTexterBase_CRTP<ADTexter<T, Data>>
{
public:
    ADTexter() = default;
    explicit ADTexter(const Data& data) : m_data(data) {}

    // Empty for a holder of another type; the shared default for a holder without value.
    std::wstring& GetText(std::wstring& out, const KezAD::ADBase* holder) const override
    {
        const AD<T>* typed = KezAD::ADCast<T>(holder);
        if (!typed) {
            out.clear();
            return out;
        }
        const T* value = typed->Get();
        return m_data.GetText(out, value ? *value : KezAD::GetSharedDefault<T>());
    }
    const Data& GetData() const { return m_data; }

private:
    Data m_data;
};

template <class T, class Data> class ADLesser : public KezAD::ADLesserBase_CRTP<ADLesser<T, Data>>
{
public:
    ADLesser() = default;
    explicit ADLesser(const Data& data) : m_data(data) {}

    // True when either holder is of another type.
    bool IsLess(const KezAD::ADBase* a, const KezAD::ADBase* b) const override
    {
        const AD<T>* ta = KezAD::ADCast<T>(a);
        const AD<T>* tb = KezAD::ADCast<T>(b);
        if (!ta || !tb)
            return true;
        const T* va = ta->Get();
        const T* vb = tb->Get();
        return m_data.IsLess(va ? *va : KezAD::GetSharedDefault<T>(), vb ? *vb : KezAD::GetSharedDefault<T>());
    }
    const Data& GetData() const { return m_data; }

private:
    Data m_data;
};

// ---- Data classes ----

// Plain decimal digits without grouping.
struct ADTexterDataUnformatted
{
    std::wstring& GetText(std::wstring& out, const short& value) const;
    std::wstring& GetText(std::wstring& out, const int& value) const;
    std::wstring& GetText(std::wstring& out, const long& value) const;
    std::wstring& GetText(std::wstring& out, const unsigned short& value) const;
    std::wstring& GetText(std::wstring& out, const unsigned int& value) const;
    std::wstring& GetText(std::wstring& out, const unsigned long& value) const;
    std::wstring& GetText(std::wstring& out, const unsigned char& value) const;
};

// An object type id shown by the type's name in the server's type cache.
class ADTexterDataTypeNameFromId
{
public:
    explicit ADTexterDataTypeNameFromId(unsigned short serverId = 0) : m_usServerId(serverId) {}
    std::wstring& GetText(std::wstring& out, const unsigned short& typeId) const;
    unsigned short GetServerId() const { return m_usServerId; }

private:
    unsigned short m_usServerId;
};

// Type ids ordered 0, projects (2), folders (1), then by name without regard to case.
class ADLesserDataTypeNameFromId
{
public:
    explicit ADLesserDataTypeNameFromId(unsigned short serverId = 0) : m_usServerId(serverId) {}
    bool IsLess(const unsigned short& a, const unsigned short& b) const;
    unsigned short GetServerId() const { return m_usServerId; }

private:
    unsigned short m_usServerId;
};

// A user id shown by the user's name in the server's user cache.
class ADTexterDataUserNameFromId
{
public:
    explicit ADTexterDataUserNameFromId(unsigned short serverId = 0) : m_usServerId(serverId) {}
    std::wstring& GetText(std::wstring& out, const unsigned short& userId) const;
    unsigned short GetServerId() const { return m_usServerId; }

private:
    unsigned short m_usServerId;
};

class ADLesserDataUserNameFromId
{
public:
    explicit ADLesserDataUserNameFromId(unsigned short serverId = 0) : m_usServerId(serverId) {}
    bool IsLess(const unsigned short& a, const unsigned short& b) const;
    unsigned short GetServerId() const { return m_usServerId; }

private:
    unsigned short m_usServerId;
};

// Access rights, four bits per class (owner, group, everyone); "W" or "-" per class.
struct ADTexterDataAccess
{
    std::wstring& GetText(std::wstring& out, const unsigned short& rights) const;
};

// By the reach of write access: none, owner, owner and group, all three.
struct ADLesserDataAccess
{
    bool IsLess(const unsigned short& a, const unsigned short& b) const;
};

struct ADTexterDataDiskSpaceInMBOrGBFromSizeInBytes
{
    std::wstring& GetText(std::wstring& out, const std::uint64_t& bytes) const;
};

// A performance-counter tick count shown in seconds.
struct ADTexterDataDurationInSecondsFromTicks
{
    std::wstring& GetText(std::wstring& out, const std::uint64_t& ticks) const;
};

struct ADTexterDataUsesOriginalDDCBehavior
{
    std::wstring& GetText(std::wstring& out, const bool& value) const;
};

// Texts with or without regard to case; a CTextWithUShort first by its tag's rank
// (projects, folders, objects), then by its text.
class ADLesserDataCaseRegarding
{
public:
    explicit ADLesserDataCaseRegarding(bool ignoreCase) : m_bIgnoreCase(ignoreCase) {}
    bool IsLess(const std::wstring& a, const std::wstring& b) const;
    bool IsLess(const CTextWithUShort& a, const CTextWithUShort& b) const;
    bool IsIgnoringCase() const { return m_bIgnoreCase; }

private:
    bool m_bIgnoreCase;
};

// Type names: empty, "Project", "Folder", then as ADLesserDataCaseRegarding.
class ADLesserDataTypeName
{
public:
    explicit ADLesserDataTypeName(bool ignoreCase) : m_bIgnoreCase(ignoreCase) {}
    bool IsLess(const std::wstring& a, const std::wstring& b) const;
    bool IsIgnoringCase() const { return m_bIgnoreCase; }

private:
    bool m_bIgnoreCase;
};

// The date of a time in the user's locale.
class ADTexterDataLocaleDate
{
public:
    ADTexterDataLocaleDate(bool useUserPattern, std::wstring zeroText, bool dateForm)
        : m_bUseUserPattern(useUserPattern), m_strZeroText(std::move(zeroText)), m_bDateForm(dateForm)
    {
    }
    std::wstring& GetText(std::wstring& out, const CTimeVQZA& time) const;

private:
    bool m_bUseUserPattern;
    std::wstring m_strZeroText;
    bool m_bDateForm;
};

// Date and time of a time in the user's locale, joined by a text between and
// followed by a text after; time 0 with a zero text gives that text alone.
class ADTexterDataLocaleDateTime
{
public:
    ADTexterDataLocaleDateTime(bool withSeconds, bool dateForm, bool timeFirst, std::wstring between,
                               std::wstring after, std::wstring zeroText, bool withMinutes, bool useUserDatePattern,
                               bool useUserTimePattern)
        : m_bWithSeconds(withSeconds), m_bDateForm(dateForm), m_bTimeFirst(timeFirst), m_strBetween(std::move(between)),
          m_strAfter(std::move(after)), m_strZeroText(std::move(zeroText)), m_bWithMinutes(withMinutes),
          m_bUseUserDatePattern(useUserDatePattern), m_bUseUserTimePattern(useUserTimePattern)
    {
    }
    std::wstring& GetText(std::wstring& out, const CTimeVQZA& time) const;

private:
    bool m_bWithSeconds;
    bool m_bDateForm;
    bool m_bTimeFirst;
    std::wstring m_strBetween;
    std::wstring m_strAfter;
    std::wstring m_strZeroText;
    bool m_bWithMinutes;
    bool m_bUseUserDatePattern;
    bool m_bUseUserTimePattern;
};

namespace KezAD {
// Rank of an object type id in name orders: projects, then folders, then objects.
inline int GetObjectTypeRank(unsigned short typeId)
{
    return typeId == 2 ? 0 : typeId == 1 ? 1 : 2;
}
} // namespace KezAD

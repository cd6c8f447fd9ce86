/*
 * Builds the row of one server session and turns its numeric codes into display text. The
 * constructor fills the columns known at once, marking missing optional values as null. Host names
 * come later through SetHostNamesOfAddress, which looks them up in CVHosts and stores references
 * to the holders found there, so those two columns are read with GetReferencedText and not as
 * plain strings. The text and heading functions need no row.
 */
#include "base/abstractdata/RowKezDbSession.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/VHosts.h"
#include "base/utilities/LightLock.h"

#include <iterator>

namespace {

// A missing value still gets a column, null but of type T, so the row keeps the same columns
// whether or not the value is known.
template <class T> void AddColumnOrNull(CRow& row, unsigned int columnId, const T* value)
{
    if (value != nullptr)
        row.AddColumn(columnId, *value);
    else
        row.AddNullColumn<T>(columnId);
}

} // namespace

const CRowKezDbSessionPrimaryKey::CKey& CRowKezDbSessionPrimaryKey::GetKey()
{
    static const CKey s_key;
    return s_key;
}

CRowKezDbSessionPrimaryKey::CRowKezDbSessionPrimaryKey(const long& sessionId)
{
    AddColumn(1, sessionId);
}

CRowKezDbSessionPrimaryKey::~CRowKezDbSessionPrimaryKey() = default;

CRowKezDbSession::CRowKezDbSession(const long& sessionId, const unsigned short& userId, const std::wstring& text3,
                                   const std::wstring& text4, const CTimeVQZA* time5, const std::wstring* userName,
                                   const CTimeVQZA* elapsedSinceTime5, const CTimeVQZA* elapsedSinceTime11,
                                   const long* counter9, const long* counter10, const CTimeVQZA* time11,
                                   const std::wstring* priority, const std::wstring* access,
                                   const std::wstring* notifications, const long* number)
    : CRowKezDbSessionPrimaryKey(sessionId)
{
    AddColumn(eColUserId, userId);
    AddColumn(eColApplication, text3);
    AddColumn(eColHostAddress, text4);
    AddColumnOrNull(*this, eColLoginTime, time5);
    AddColumnOrNull(*this, eColUserName, userName);
    AddColumnOrNull(*this, eColLoggedInSince, elapsedSinceTime5);
    AddColumnOrNull(*this, eColLastActivityBefore, elapsedSinceTime11);
    AddColumnOrNull(*this, eColOpenFiles, counter9);
    AddColumnOrNull(*this, eColLockedFiles, counter10);
    AddColumnOrNull(*this, eColLastActivity, time11);
    AddColumnOrNull(*this, eColPriority, priority);
    AddColumnOrNull(*this, eColAccess, access);
    AddColumnOrNull(*this, eColNotifications, notifications);
    // This column has three states: a null pointer leaves it out altogether, kNoNumber adds it as
    // null, and other numbers are stored.
    if (number != nullptr) {
        if (*number == kNoNumber)
            AddNullColumn<long>(eColNumber);
        else
            AddColumn(eColNumber, *number);
    }
}

CRowKezDbSession::~CRowKezDbSession() = default;

// Codes are compared as whole values, not as flags, so 3 gives "unknown" and not a mix of "High"
// and "Normal".
std::wstring CRowKezDbSession::PriorityText(std::uint32_t priority)
{
    switch (priority) {
    case 1:
        return L"High";
    case 2:
        return L"Normal";
    case 4:
        return L"Low";
    case 1024:
        return L"SYSTEM";
    case 2048:
        return L"System";
    default:
        return L"unknown";
    }
}

std::wstring CRowKezDbSession::AccessText(std::uint32_t access)
{
    // Whole values again: 273 and 275 have texts of their own, while 274 falls to "unknown".
    switch (access) {
    case 1:
        return L"ReadOnly";
    case 2:
        return L"ReadWrite";
    case 273:
        return L"ReadOnly (replicated)";
    case 275:
        return L"ReadWrite (replicated)";
    default:
        return L"unknown";
    }
}

// Joins the names of the set bits in table order, so 0x5 gives "ServerMsg+UserChng". Bits without
// a table entry add nothing, and a mask made up only of such bits gives an empty text.
std::wstring CRowKezDbSession::NotificationsText(std::uint32_t mask)
{
    if (mask == 0)
        return L"None";
    // Compared as an exact value ahead of the loop, since this bit has no entry in the table.
    if (mask == 0x80000000u)
        return L"All";
    static constexpr struct
    {
        std::uint32_t bit;
        const wchar_t* name;
    } kBits[] = {
        {0x1, L"ServerMsg"},
        {0x2, L"UserMsg"},
        {0x4, L"UserChng"},
        {0x8, L"GroupChng"},
        {0x10, L"KeyWChng"},
        {0x20, L"TypeChng"},
        {0x40, L"FileChng"},
        {0x80, L"FolderChng"},
        {0x100, L"DoCommand"},
        {0x200, L"UpdateInDBEngine"},
        {0x400, L"UpdateInDBEngineEx"},
    };
    std::wstring text;
    for (const auto& entry : kBits) {
        if ((mask & entry.bit) == 0)
            continue;
        // The separator goes in front of each name but the first, which leaves none at the end.
        if (!text.empty())
            text += L'+';
        text += entry.name;
    }
    return text;
}

const wchar_t* CRowKezDbSession::ColumnHeading(unsigned int columnId)
{
    // Indexed directly by column id, so the empty entries at 0 and 2 must stay to keep the rest in
    // place. The last entry is id 17; 18 and above give the empty heading.
    static constexpr const wchar_t* kHeadings[] = {
        L"",
        L"Session ID",
        L"",
        L"Application",
        L"Host IP address",
        L"Login time",
        L"User",
        L"Logged in since",
        L"Last activity before",
        L"No. of open files",
        L"No. of locked files",
        L"Last activity",
        L"Priority",
        L"Session rights",
        L"Notifications",
        L"Host name",
        L"Host name (with domain)",
        L"Transaction count",
    };
    return columnId < std::size(kHeadings) ? kHeadings[columnId] : L"";
}

// Passes pointers to zero and empty values instead of null pointers, so the optional columns of
// the new row hold values and are not null.
CRow* CRowKezDbSession::CreateNew() const
{
    const CTimeVQZA zero(0);
    const std::wstring empty;
    const long none = 0;
    return new CRowKezDbSession(0, 0, empty, empty, &zero, &empty, &zero, &zero, &none, &none, &zero, &empty, &empty,
                                &empty);
}

// Stores a reference to the holder, not its text, and replaces the one from an earlier call. The
// domain variant below works the same way.
void CRowKezDbSession::SetHostName(ADMT<std::wstring>* hostName)
{
    SetOrAddHolder(eColHostName, ADp<ADMT<std::wstring>>(hostName));
}

void CRowKezDbSession::SetHostNameWithDomain(ADMT<std::wstring>* hostNameWithDomain)
{
    SetOrAddHolder(eColHostNameWithDomain, ADp<ADMT<std::wstring>>(hostNameWithDomain));
}

bool CRowKezDbSession::SetHostNamesOfAddress(const std::wstring& address)
{
    ADMT<std::wstring>* hostName = nullptr;
    ADMT<std::wstring>* hostNameWithDomain = nullptr;
    CVHosts::GetInstance();
    {
        // The lock covers both the lookup and the reading of the entry's two pointers. The entry
        // is not used after the guard's scope ends; just the holder pointers are carried out, and
        // the columns are set without holding the lock.
        CVLightLockGuard guard(CVHosts::m_stcLockHosts);
        const CVHosts::SHostEntry* entry = CVHosts::GetHostInfo(address);
        // An unknown address leaves before either column is touched, so names set earlier remain;
        // the guard releases the lock on this path too.
        if (entry == nullptr)
            return false;
        hostName = entry->m_pHostName;
        hostNameWithDomain = entry->m_pHostNameWithDomain;
    }
    SetHostName(hostName);
    SetHostNameWithDomain(hostNameWithDomain);
    return true;
}

// Follows two levels: the column holds a reference to a shared holder, and that holder has the
// string. A null at either level gives an empty text, so callers cannot tell a missing name from
// an empty one. The result is a copy, independent of the holder.
std::wstring CRowKezDbSession::GetReferencedText(unsigned int columnId) const
{
    const AD<ADMT<std::wstring>>* reference = KezAD::ADCast<ADMT<std::wstring>>(FindValue(columnId));
    const ADMT<std::wstring>* text = reference ? reference->Get() : nullptr;
    const std::wstring* value = text ? text->Get() : nullptr;
    return value ? *value : std::wstring();
}

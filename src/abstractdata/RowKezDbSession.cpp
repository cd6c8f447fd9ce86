/*
 * Builds a session's row as numbered columns. The key base class fills column 1 with the session
 * id, the constructor adds columns 2 to 14, and column 17 depends on an optional number. The
 * setters add the host names later, as references in columns 15 and 16, so GetReferencedText has
 * to follow pointers to reach a text and may find nothing there yet.
 */
#include "abstractdata/RowKezDbSession.h"

#include "abstractdata/ADPolicies.h"
#include "abstractdata/VHosts.h"
#include "utilities/LightLock.h"

namespace {

template <class T> void AddColumnOrNull(CRow& row, unsigned int columnId, const T* value)
{
    // A null pointer still creates the column, as a null value of type T.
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
    // The key names column 1 and GetSessionId reads it as a long, so id and type must stay as they
    // are.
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
    AddColumn(eColText3, text3);
    AddColumn(eColText4, text4);
    AddColumnOrNull(*this, eColTime5, time5);
    AddColumnOrNull(*this, eColUserName, userName);
    AddColumnOrNull(*this, eColElapsedSinceTime5, elapsedSinceTime5);
    AddColumnOrNull(*this, eColElapsedSinceTime11, elapsedSinceTime11);
    AddColumnOrNull(*this, eColCounter9, counter9);
    AddColumnOrNull(*this, eColCounter10, counter10);
    AddColumnOrNull(*this, eColTime11, time11);
    AddColumnOrNull(*this, eColPriority, priority);
    AddColumnOrNull(*this, eColAccess, access);
    AddColumnOrNull(*this, eColNotifications, notifications);
    // Three outcomes: a null pointer leaves column 17 out, -100 adds it as null, and 5 adds it
    // with the value 5.
    if (number != nullptr) {
        if (*number == kNoNumber)
            AddNullColumn<long>(eColNumber);
        else
            AddColumn(eColNumber, *number);
    }
}

CRowKezDbSession::~CRowKezDbSession() = default;

CRow* CRowKezDbSession::CreateNew() const
{
    // Null pointers would make null columns; pointers to zero and empty values give columns 5 to
    // 14 real defaults. Columns 15 to 17 are absent from the new row.
    const CTimeVQZA zero(0);
    const std::wstring empty;
    const long none = 0;
    return new CRowKezDbSession(0, 0, empty, empty, &zero, &empty, &zero, &zero, &none, &none, &zero, &empty, &empty,
                                &empty);
}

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
        // The entry is read under the registry's lock; only the two text pointers leave the block,
        // so the row changes after the lock is released.
        CVLightLockGuard guard(CVHosts::m_stcLockHosts);
        const CVHosts::SHostEntry* entry = CVHosts::GetHostInfo(address);
        // Returning before the setters leaves columns 15 and 16 as they were.
        if (entry == nullptr)
            return false;
        hostName = entry->m_pHostName;
        hostNameWithDomain = entry->m_pHostNameWithDomain;
    }
    SetHostName(hostName);
    SetHostNameWithDomain(hostNameWithDomain);
    return true;
}

std::wstring CRowKezDbSession::GetReferencedText(unsigned int columnId) const
{
    // A missing column, a reference to nothing and a text without a value all end as an empty
    // string; the caller gets a copy.
    const AD<ADMT<std::wstring>>* reference = KezAD::ADCast<ADMT<std::wstring>>(FindValue(columnId));
    const ADMT<std::wstring>* text = reference ? reference->Get() : nullptr;
    const std::wstring* value = text ? text->Get() : nullptr;
    return value ? *value : std::wstring();
}

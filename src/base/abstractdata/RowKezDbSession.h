#pragma once

// One online session of a server, as the online-users dialog lists it: the values of the
// server's session information, the user's name, elapsed times, the priority, access mode
// and notifications as texts, and the host names that the host registry (CVHosts) resolves
// later, held by reference so that a finished look-up shows without rebuilding the row.

#include "base/abstractdata/ADMTString.h"
#include "base/abstractdata/ADTimeVQZA.h"
#include "base/abstractdata/ADUShort.h"
#include "base/abstractdata/RowSpecialized.h"

#include <cstdint>
#include <string>

class CRowKezDbSessionPrimaryKey : public CRowSpecialized
{
public:
    class CKey : public CUniqueKeyOfRow
    {
    public:
        CKey() : CUniqueKeyOfRow({1}) {}
    };
    static const CKey& GetKey();

    explicit CRowKezDbSessionPrimaryKey(const long& sessionId);
    CRowKezDbSessionPrimaryKey(const CRowKezDbSessionPrimaryKey&) = default;
    CRowKezDbSessionPrimaryKey& operator=(const CRowKezDbSessionPrimaryKey&) = default;
    ~CRowKezDbSessionPrimaryKey() override;

    const CUniqueKeyOfRow& GetUniqueKey() const override { return GetKey(); }

    long GetSessionId() const { return GetColumn<long>(1); }
};

class CRowKezDbSession : public CRowKezDbSessionPrimaryKey
{
public:
    enum EColumn : unsigned int
    {
        eColSessionId = 1,
        eColUserId = 2,
        eColApplication = 3,
        eColHostAddress = 4,
        eColLoginTime = 5,
        eColUserName = 6,
        eColLoggedInSince = 7,      // a duration
        eColLastActivityBefore = 8, // a duration
        eColOpenFiles = 9,
        eColLockedFiles = 10,
        eColLastActivity = 11,
        eColPriority = 12,      // PriorityText
        eColAccess = 13,        // AccessText
        eColNotifications = 14, // NotificationsText
        eColHostName = 15,      // ADp<ADMT<std::wstring>> into the host registry
        eColHostNameWithDomain = 16,
        eColTransactionCount = 17, // only when the creator passes one
        eColNumber = eColTransactionCount,
        eColLast = eColTransactionCount,
    };

    // The texts of the session's priority, access mode and notification mask; "unknown"
    // for values that have none. The mask gives "None" for 0, "All" for 0x80000000, else
    // the names of its known bits joined with "+" (unknown bits are left out).
    static std::wstring PriorityText(std::uint32_t priority);
    static std::wstring AccessText(std::uint32_t access);
    static std::wstring NotificationsText(std::uint32_t mask);
    // The list heading of a column; empty for column 2 (not shown) and unknown ids.
    static const wchar_t* ColumnHeading(unsigned int columnId);

    // The number that stands for "no number": column 17 is then a null value.
    static constexpr long kNoNumber = -100;

    // A null pointer stores a null value in its column; column 17 only when number is given.
    CRowKezDbSession(const long& sessionId, const unsigned short& userId, const std::wstring& text3,
                     const std::wstring& text4, const CTimeVQZA* time5, const std::wstring* userName,
                     const CTimeVQZA* elapsedSinceTime5, const CTimeVQZA* elapsedSinceTime11, const long* counter9,
                     const long* counter10, const CTimeVQZA* time11, const std::wstring* priority,
                     const std::wstring* access, const std::wstring* notifications, const long* number = nullptr);
    CRowKezDbSession(const CRowKezDbSession&) = default;
    CRowKezDbSession& operator=(const CRowKezDbSession&) = default;
    ~CRowKezDbSession() override;

    CRow* CreateNew() const override;
    CRow* Clone() const override { return new CRowKezDbSession(*this); }

    // Columns 15 and 16 refer to the texts (null: a reference to nothing); the texts must
    // outlive the row, as the host registry's do. A second call re-points the column.
    void SetHostName(ADMT<std::wstring>* hostName);
    void SetHostNameWithDomain(ADMT<std::wstring>* hostNameWithDomain);
    // Both columns from the host registry's entry of the address, which starts its look-up
    // through the resolver when the address is new. False when no entry could be made.
    bool SetHostNamesOfAddress(const std::wstring& address);

    unsigned short GetUserId() const { return GetColumn<unsigned short>(eColUserId); }
    const std::wstring& GetUserName() const { return GetColumn<std::wstring>(eColUserName); }
    // What the host registry holds now; empty without the column.
    std::wstring GetHostName() const { return GetReferencedText(eColHostName); }
    std::wstring GetHostNameWithDomain() const { return GetReferencedText(eColHostNameWithDomain); }

private:
    std::wstring GetReferencedText(unsigned int columnId) const;
};

#pragma once

// One online session of a server, as the online-users dialog lists it: the values of the
// server's session information, the user's name, elapsed times, the priority, access mode
// and notifications as texts, and the host names that the host registry (CVHosts) resolves
// later, held by reference so that a finished look-up shows without rebuilding the row.

#include "abstractdata/ADMTString.h"
#include "abstractdata/ADTimeVQZA.h"
#include "abstractdata/ADUShort.h"
#include "abstractdata/RowSpecialized.h"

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
        eColText3 = 3,
        eColText4 = 4,
        eColTime5 = 5,
        eColUserName = 6,
        eColElapsedSinceTime5 = 7,
        eColElapsedSinceTime11 = 8,
        eColCounter9 = 9,
        eColCounter10 = 10,
        eColTime11 = 11,
        eColPriority = 12,      // "Low", "Normal", "High", "System", "SYSTEM" or "unknown"
        eColAccess = 13,        // "ReadOnly", "ReadWrite", ... or "unknown"
        eColNotifications = 14, // "None", "All" or names joined with "+"
        eColHostName = 15,      // ADp<ADMT<std::wstring>> into the host registry
        eColHostNameWithDomain = 16,
        eColNumber = 17, // only when the creator passes one
    };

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

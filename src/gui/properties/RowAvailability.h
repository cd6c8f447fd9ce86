#pragma once

#include "base/abstractdata/RowForVListCtrl.h"
#include "base/platform/dbcommon/CRC64.h"

#include <cstdint>
#include <string>

class CImageList;
class CVListCtrl;

// One row of the Availability page: the object as another logged-in server holds it. The
// small image tells how it compares with the object itself.
class CRowAvailability : public CRowForVListCtrl, public CImageableSmall
{
public:
    enum EColumn : unsigned int
    {
        eColServer = 1,       // the server's display name
        eColDateModified = 2, // CTimeVQZA
        eColModifiedBy = 3,   // a reference to the user's name in that server's cache
        eColChecksum = 4,     // CCRC64; only for an object found on that server
    };
    enum EState : int
    {
        eStateSame = 0,
        eStateDifferent = 1,
        eStateMissing = 2,
    };

    // Columns whose value is missing (an empty server name, date 0, user 0, no checksum)
    // are left out. name is UTF-8 and may be null.
    CRowAvailability(const std::wstring& serverName, unsigned short serverId, std::int64_t dateModified,
                     unsigned short modifiedBy, const char* name, const CCRC64* checksum);
    ~CRowAvailability() override = default;

    int GetImageSmall(CImageList* imageList = nullptr, CVListCtrl* list = nullptr) override;
    void SetImageSmall(const int& image) override;

    EState GetState() const { return static_cast<EState>(m_iImageSmall); }
    unsigned short GetServerId() const { return m_usServerId; }
    // The object's name on that server; empty for a missing object.
    const std::wstring& GetName() const { return m_strName; }
    // The text of column 1; empty without it.
    const std::wstring& GetServerName() const;
    // Whether the object exists on that server: only a found object carries a checksum.
    bool HasChecksum() const;
    const CCRC64& GetChecksum() const;

private:
    unsigned short m_usServerId;
    std::wstring m_strName;
};

/*
 * Holds one server's copy of an object as list columns, filled once in the constructor and read
 * back through typed getters. A value that is missing leaves its column unset, and the getters
 * build on that: an unset checksum column is how a row says that the object does not exist there.
 */
#include "gui/properties/RowAvailability.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADMT.h"
#include "base/abstractdata/ServerObjectKeys.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/TextConversion.h"

CRowAvailability::CRowAvailability(const std::wstring& serverName, unsigned short serverId, std::int64_t dateModified,
                                   unsigned short modifiedBy, const char* name, const CCRC64* checksum)
    : m_usServerId(serverId), m_strName(kez::utils::FromUtf8(name, false))
{
    if (!serverName.empty())
        SetOrAddValue(eColServer, AD<std::wstring>(serverName));
    if (dateModified != 0)
        SetOrAddValue(eColDateModified, AD<CTimeVQZA>(CTimeVQZA(dateModified)));
    if (modifiedBy != 0) {
        // The cache's own text follows a renamed user; a user it does not hold shows as
        // "<id>".
        if (const ADpMT<std::wstring>* cached =
                CVQZServersData::GetpUserName(serverId, CVRowDbUserPrimaryKey(modifiedBy)))
            SetOrAddValue(eColModifiedBy, ADp<ADpMT<std::wstring>>(cached));
        else
            SetOrAddValue(eColModifiedBy, AD<std::wstring>(CVQZServersData::GetUserName(serverId, modifiedBy)));
    }
    if (checksum)
        SetOrAddValue(eColChecksum, AD<CCRC64>(*checksum));
}

// The list's arguments are not needed, because the image index is stored in the row itself.
int CRowAvailability::GetImageSmall(CImageList*, CVListCtrl*)
{
    return CImageableSmall::GetImageSmall();
}

void CRowAvailability::SetImageSmall(const int& image)
{
    CImageableSmall::SetImageSmall(image);
}

const std::wstring& CRowAvailability::GetServerName() const
{
    return GetColumn<std::wstring>(eColServer);
}

// Both a missing column and a null value count as no checksum. Ask this before GetChecksum, since
// a missing object has no such column.
bool CRowAvailability::HasChecksum() const
{
    bool isNull = true;
    return GetValue(eColChecksum, &isNull) != nullptr && !isNull;
}

const CCRC64& CRowAvailability::GetChecksum() const
{
    return GetColumn<CCRC64>(eColChecksum);
}

#pragma once

// Values of typed user-table rows built from the client library's result fields: a null
// field gives a null value, a text field without text the empty string.

#include "base/abstractdata/AD.h"
#include "base/abstractdata/ADUUID.h"
#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/kezdbi/VDBFieldBase.h"
#include "base/utilities/TextConversion.h"

#include <string>
#include <vector>

namespace KezAD::UserTableFieldValues {

// The first field's row UUID when asked for and there is a field, otherwise the nil UUID.
inline CUUID KeyFromFields(const std::vector<CVDBField>& fields, bool keyFromFields)
{
    return keyFromFields && !fields.empty() ? fields.front().GetUUIDRow() : CUUID();
}

inline AD<std::wstring> Text(const CVDBFieldBase& field)
{
    if (field.IsNull())
        return AD<std::wstring>();
    const char* text = field.GetString();
    return AD<std::wstring>(text ? kez::utils::FromUtf8(text) : std::wstring());
}

inline AD<CUUID> Uuid(const CVDBFieldBase& field)
{
    return field.IsNull() ? AD<CUUID>() : AD<CUUID>(CUUID(field.GetUUID()));
}

inline AD<short> Short(const CVDBFieldBase& field)
{
    return field.IsNull() ? AD<short>() : AD<short>(static_cast<short>(field.GetShort()));
}

} // namespace KezAD::UserTableFieldValues

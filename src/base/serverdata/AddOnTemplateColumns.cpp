#include "base/serverdata/AddOnTemplateColumns.h"

#include "base/abstractdata/ADUUID.h"

namespace KezServerData {

std::wstring UuidText(const CUUID& uuid)
{
    const AD<CUUID> value(uuid);
    std::wstring text;
    return KezAD::GetText(&value, text);
}

} // namespace KezServerData

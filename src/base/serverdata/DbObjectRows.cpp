#include "base/serverdata/DbObjectRows.h"

namespace KezServerData {

std::wstring IdText(const CVRowBaseForPrimaryKey* key)
{
    const AD<short> id(static_cast<short>(key ? key->GetColumn<unsigned short>(1) : 0));
    std::wstring text;
    return KezAD::GetText(&id, text);
}

unsigned short FindIdByName(const std::map<unsigned short, std::wstring>& names, const std::wstring& name)
{
    for (const auto& [id, text] : names) {
        if (text == name)
            return id;
    }
    return 0;
}

} // namespace KezServerData

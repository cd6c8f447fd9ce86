#include "controls/LoadStringWithDefault.h"

#include "platform/ui/StringTable.h"

std::wstring LoadStringWithDefault(UINT nID, const std::wstring& strDefault)
{
    return kez::ui::LoadStringWithDefault(nID, strDefault);
}

/*
 * Forwards the lookup and its fallback unchanged to the window layer.
 */
#include "gui/controls/LoadStringWithDefault.h"

#include "gui/platform/ui/StringTable.h"

std::wstring LoadStringWithDefault(UINT nID, const std::wstring& strDefault)
{
    return kez::ui::LoadStringWithDefault(nID, strDefault);
}

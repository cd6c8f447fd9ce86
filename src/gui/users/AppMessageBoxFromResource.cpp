#include "gui/users/AppMessageBoxFromResource.h"

#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/LoadStringWithDefault.h"

#include <string>

int AppMessageBoxFromResource(UINT nIDString, LPCWSTR lpszCaption, UINT nType, UINT nIDHelp)
{
    const std::wstring text = LoadStringWithDefault(nIDString, L"???");
    return ShowAppMessageBox(text.c_str(), lpszCaption, nType, nIDHelp);
}

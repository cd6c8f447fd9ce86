#include "gui/shell/seams/FeatureWindows.h"

#include "gui/shell/frame/NotAvailable.h"

#include "base/utilities/SeamSlot.h"
#include "gui/shell/frame/MainMenuCommandIds.h"

namespace kez::shell {

namespace {

class CNoFeatureWindows : public IFeatureWindows
{
public:
    bool IsAvailable(UINT) override { return false; }
    bool Display(const SFeatureWindowRequest&) override { return false; }
};

TSeamSlot<IFeatureWindows, CNoFeatureWindows> g_featureWindows;

struct SFeatureWindowName
{
    UINT command;
    const wchar_t* name;
};

constexpr SFeatureWindowName kNames[] = {
    {ID_SERVER_TERMINALS, L"Terminals"},          {ID_SERVER_SHUTDOWN, L"Shutdown"},
    {ID_SERVER_CHECK, L"Check server"},           {ID_SERVER_DIFFERENCES, L"Differences"},
    {ID_SERVER_ALERTS, L"Configure alerts"},      {ID_VIEW_DUPLICATES, L"Duplicates"},
    {ID_VIEW_OBJECT_TYPES, L"Object types"},      {ID_VIEW_ACTIVE_SESSIONS, L"Active sessions"},
    {ID_TOOLS_USERS, L"Administer users"},        {ID_TOOLS_GROUPS, L"Administer groups"},
    {ID_TOOLS_KEYWORDS, L"Administer keywords"},  {ID_TOOLS_ADDONS, L"Administer add-ons"},
    {ID_TOOLS_SEARCH_BY_UUID, L"Search by UUID"}, {ID_EXTRA_VR_STUDIO_SETUP, L"Kez VR Studio Setup"},
    {ID_TAVIK_DIFFERENCES, L"Tavik differences"}, {ID_TAVIK_CREATE_DEPLOY_TASK, L"Create Tavik deploy task"},
    {ID_TAVIK_IMPORT, L"Tavik import"},
};

} // namespace

IFeatureWindows* SetFeatureWindows(IFeatureWindows* p)
{
    return g_featureWindows.Set(p);
}

IFeatureWindows& GetFeatureWindows()
{
    return g_featureWindows.Get();
}

bool IsFeatureWindowCommand(UINT command)
{
    return *GetFeatureWindowName(command) != L'\0';
}

const wchar_t* GetFeatureWindowName(UINT command)
{
    for (const SFeatureWindowName& entry : kNames) {
        if (entry.command == command)
            return entry.name;
    }
    return L"";
}

std::wstring GetFeatureWindowNotAvailableText(UINT command)
{
    return GetNotAvailableText(GetFeatureWindowName(command));
}

bool DisplayFeatureWindowOrReport(const SFeatureWindowRequest& request)
{
    if (!IsFeatureWindowCommand(request.command))
        return false;
    IFeatureWindows& windows = GetFeatureWindows();
    if (windows.IsAvailable(request.command))
        return windows.Display(request);
    ReportNotAvailable(GetFeatureWindowName(request.command));
    return false;
}

} // namespace kez::shell

#include "gui/preferences/ApplicationFolders.h"

#include "base/utilities/SeamSlot.h"

#include <filesystem>
#include <system_error>

namespace kez::preferences {

namespace {

class CLoadTimeFolders : public IApplicationFolders
{
public:
    CLoadTimeFolders()
    {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (!error)
            m_startup = current.wstring();
    }

    std::wstring GetStartupDirectory() const override { return m_startup; }
    std::wstring GetImportDirectory() const override { return m_startup.empty() ? m_startup : m_startup + L"/Import"; }

private:
    std::wstring m_startup;
};

TSeamSlot<IApplicationFolders, CLoadTimeFolders> g_folders;

} // namespace

IApplicationFolders& GetApplicationFolders()
{
    return g_folders.Get();
}

IApplicationFolders* SetApplicationFolders(IApplicationFolders* folders)
{
    return g_folders.Set(folders);
}

} // namespace kez::preferences

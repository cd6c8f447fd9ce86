#include "gui/shell/seams/ArchiveViewSeams.h"

#include "base/platform/kezdbi/VPWD.h"
#include "base/utilities/SeamSlot.h"

namespace kez::shell {

namespace {

class CNoArchivePasswords : public IArchivePasswords
{
public:
    bool IsAvailable() override { return false; }
    bool HasArchivePassword(const std::wstring&) override { return false; }
    bool GetArchivePassword(const std::wstring&, CVPWD& password) override
    {
        password.Clear();
        return false;
    }
    void SetArchivePassword(const std::wstring&, const CVPWD&) override {}
};

class CNoArchiveFileProperties : public IArchiveFileProperties
{
public:
    bool DisplayRow(const SFilePathParts&, const CRowFiles&, const std::wstring&, CWnd*) override { return false; }
    bool Display(const SFilePathParts&, const std::vector<const CRowFiles*>&, const std::wstring&, CWnd*) override
    {
        return false;
    }
};

class CNoArchiveProperties : public IArchiveProperties
{
public:
    bool Display(const SFilePathParts&, CWnd*, int) override { return false; }
};

class CNoArchiveObjectSelector : public IArchiveObjectSelector
{
public:
    void SelectInArchive(const std::wstring&, const CUUID&, const CUUID&) override {}
};

TSeamSlot<IArchivePasswords, CNoArchivePasswords> g_passwords;
TSeamSlot<IArchiveFileProperties, CNoArchiveFileProperties> g_properties;
TSeamSlot<IArchiveProperties, CNoArchiveProperties> g_archiveProperties;
TSeamSlot<IArchiveObjectSelector, CNoArchiveObjectSelector> g_selector;

} // namespace

IArchivePasswords* SetArchivePasswords(IArchivePasswords* p)
{
    return g_passwords.Set(p);
}

IArchivePasswords& GetArchivePasswords()
{
    return g_passwords.Get();
}

IArchiveFileProperties* SetArchiveFileProperties(IArchiveFileProperties* p)
{
    return g_properties.Set(p);
}

IArchiveFileProperties& GetArchiveFileProperties()
{
    return g_properties.Get();
}

IArchiveProperties* SetArchiveProperties(IArchiveProperties* p)
{
    return g_archiveProperties.Set(p);
}

IArchiveProperties& GetArchiveProperties()
{
    return g_archiveProperties.Get();
}

IArchiveObjectSelector* SetArchiveObjectSelector(IArchiveObjectSelector* p)
{
    return g_selector.Set(p);
}

IArchiveObjectSelector& GetArchiveObjectSelector()
{
    return g_selector.Get();
}

} // namespace kez::shell

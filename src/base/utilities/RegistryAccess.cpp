#include "base/utilities/RegistryAccess.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryUtilityLM.h"

#include <algorithm>

namespace {

const wchar_t* const kComponentsPath = L"SOFTWARE\\talmo\\kez|db\\";

std::wstring ComponentKey(const wchar_t* component)
{
    return kComponentsPath + std::wstring(component);
}

bool GetPath(const std::wstring& key, const wchar_t* valueName, std::wstring& path, const std::wstring& defaultValue,
             bool* found, bool reportErrors, bool reportOpenErrors)
{
    bool wasFound = false;
    path = GetLocalMachineString(key, valueName, defaultValue, &wasFound, reportErrors, reportOpenErrors);
    if (wasFound && MakeSlashTerminated(path))
        SetLocalMachineString(key, valueName, path, false, false);
    if (found != nullptr)
        *found = wasFound;
    return wasFound;
}

bool SetPath(const std::wstring& key, const wchar_t* valueName, const std::wstring& path, bool reportErrors,
             bool reportOpenErrors)
{
    std::wstring normalised = path;
    MakeSlashTerminated(normalised);
    return SetLocalMachineString(key, valueName, normalised, reportErrors, reportOpenErrors);
}

} // namespace

std::wstring GetRegistryRootKeyPath()
{
    return L"SOFTWARE\\talmo\\kez|db\\manager";
}

std::wstring GetLocalMachineString(const std::wstring& subKey, const std::wstring& valueName,
                                   const std::wstring& defaultValue, bool* found, bool reportErrors,
                                   bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"GetLocalMachineString");
    CRegistryUtilityLM registry(subKey);
    std::wstring text = registry.GetString(valueName, defaultValue, reportErrors, reportOpenErrors, false);
    if (found != nullptr)
        *found = registry.GetOpenResult() == ERROR_SUCCESS && registry.GetLastResult() == ERROR_SUCCESS;
    return text;
}

bool GetLocalMachineBool(const std::wstring& subKey, const std::wstring& valueName, bool defaultValue, bool* found,
                         bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"GetLocalMachineBool");
    CRegistryUtilityLM registry(subKey);
    const bool value = registry.GetBool(valueName, defaultValue, reportErrors, reportOpenErrors);
    if (found != nullptr)
        *found = registry.GetOpenResult() == ERROR_SUCCESS && registry.GetLastResult() == ERROR_SUCCESS;
    return value;
}

bool SetLocalMachineString(const std::wstring& subKey, const std::wstring& valueName, const std::wstring& value,
                           bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"SetLocalMachineString");
    CRegistryUtilityLM registry(subKey);
    return registry.WriteString(valueName, value, reportErrors, reportOpenErrors);
}

bool SetLocalMachineBool(const std::wstring& subKey, const std::wstring& valueName, bool value, bool reportErrors,
                         bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"SetLocalMachineBool");
    CRegistryUtilityLM registry(subKey);
    return registry.WriteBool(valueName, value, reportErrors, reportOpenErrors);
}

bool MakeSlashTerminated(std::wstring& path)
{
    if (path.empty())
        return false;
    std::wstring result = path;
    std::replace(result.begin(), result.end(), L'\\', L'/');
    const std::size_t last = result.find_last_not_of(L'/');
    result.erase(last == std::wstring::npos ? 0 : last + 1);
    result += L'/';
    const bool changed = result != path;
    path = std::move(result);
    return changed;
}

bool GetDeployAgentPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                        bool reportOpenErrors)
{
    return GetPath(ComponentKey(L"deployagent"), L"Path", path, defaultValue, found, reportErrors, reportOpenErrors);
}

bool GetManagerPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                    bool reportOpenErrors)
{
    return GetPath(GetRegistryRootKeyPath(), L"Path", path, defaultValue, found, reportErrors, reportOpenErrors);
}

bool SetManagerPath(const std::wstring& path, bool reportErrors, bool reportOpenErrors)
{
    return SetPath(GetRegistryRootKeyPath(), L"Path", path, reportErrors, reportOpenErrors);
}

bool GetNamingServicePath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                          bool reportOpenErrors)
{
    return GetPath(ComponentKey(L"namingservice"), L"Path", path, defaultValue, found, reportErrors, reportOpenErrors);
}

bool SetNamingServicePath(const std::wstring& path, bool reportErrors, bool reportOpenErrors)
{
    return SetPath(ComponentKey(L"namingservice"), L"Path", path, reportErrors, reportOpenErrors);
}

bool GetNamingServiceAutoStart(bool defaultValue, bool* found, bool reportErrors, bool reportOpenErrors)
{
    return GetLocalMachineBool(ComponentKey(L"namingservice"), L"IsAutoStartAtBoot", defaultValue, found, reportErrors,
                               reportOpenErrors);
}

bool SetNamingServiceAutoStart(bool value, bool reportErrors, bool reportOpenErrors)
{
    return SetLocalMachineBool(ComponentKey(L"namingservice"), L"IsAutoStartAtBoot", value, reportErrors,
                               reportOpenErrors);
}

bool GetNamingService2Path(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                           bool reportOpenErrors)
{
    return GetPath(ComponentKey(L"namingservice2"), L"Path", path, defaultValue, found, reportErrors, reportOpenErrors);
}

bool SetNamingService2Path(const std::wstring& path, bool reportErrors, bool reportOpenErrors)
{
    return SetPath(ComponentKey(L"namingservice2"), L"Path", path, reportErrors, reportOpenErrors);
}

bool GetServerPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                   bool reportOpenErrors)
{
    return GetPath(ComponentKey(L"server"), L"Path", path, defaultValue, found, reportErrors, reportOpenErrors);
}

bool SetServerPath(const std::wstring& path, bool reportErrors, bool reportOpenErrors)
{
    return SetPath(ComponentKey(L"server"), L"Path", path, reportErrors, reportOpenErrors);
}

bool GetServerDataPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                       bool reportOpenErrors)
{
    return GetPath(ComponentKey(L"server"), L"DataPath", path, defaultValue, found, reportErrors, reportOpenErrors);
}

bool SetServerDataPath(const std::wstring& path, bool reportErrors, bool reportOpenErrors)
{
    return SetPath(ComponentKey(L"server"), L"DataPath", path, reportErrors, reportOpenErrors);
}

bool GetServerAutoStart(bool defaultValue, bool* found, bool reportErrors, bool reportOpenErrors)
{
    return GetLocalMachineBool(ComponentKey(L"server"), L"IsAutoStartAtBoot", defaultValue, found, reportErrors,
                               reportOpenErrors);
}

bool SetServerAutoStart(bool value, bool reportErrors, bool reportOpenErrors)
{
    return SetLocalMachineBool(ComponentKey(L"server"), L"IsAutoStartAtBoot", value, reportErrors, reportOpenErrors);
}

bool GetServer2Path(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                    bool reportOpenErrors)
{
    return GetPath(ComponentKey(L"server2"), L"Path", path, defaultValue, found, reportErrors, reportOpenErrors);
}

bool SetServer2Path(const std::wstring& path, bool reportErrors, bool reportOpenErrors)
{
    return SetPath(ComponentKey(L"server2"), L"Path", path, reportErrors, reportOpenErrors);
}

bool GetServer2DataPath(std::wstring& path, const std::wstring& defaultValue, bool* found, bool reportErrors,
                        bool reportOpenErrors)
{
    return GetPath(ComponentKey(L"server2"), L"DataPath", path, defaultValue, found, reportErrors, reportOpenErrors);
}

#include "base/platform/win/Registry.h"

#include "base/platform/win/RegistryKeyTable.h"
#include "base/platform/win/RegistryStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kez::win {

namespace {

// Rights that change a key or its values: KEY_SET_VALUE, KEY_CREATE_SUB_KEY,
// KEY_CREATE_LINK and the standard DELETE, WRITE_DAC and WRITE_OWNER.
constexpr REGSAM kWriteRights = 0x0002 | 0x0004 | 0x0020 | 0x10000 | 0x40000 | 0x80000;

std::mutex g_providerMutex;
RegistryFileProvider g_provider;
std::mutex g_readHookMutex;
RegistryReadHook g_readHook;

void RunReadHook()
{
    RegistryReadHook hook;
    {
        std::lock_guard lock(g_readHookMutex);
        hook = g_readHook;
    }
    if (hook)
        hook();
}

std::filesystem::path AbsoluteEnvironmentPath(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value != '/')
        return {};
    return std::filesystem::path(value).lexically_normal();
}

std::filesystem::path HomeFolder()
{
    std::filesystem::path home = AbsoluteEnvironmentPath("HOME");
    if (!home.empty())
        return home;
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir == '/')
        return std::filesystem::path(found->pw_dir);
    return {};
}

bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::wstring ReadWide(const BYTE* data, DWORD size)
{
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
    return text;
}

std::string ToStored(DWORD type, const BYTE* data, DWORD size)
{
    if (!IsStringType(type))
        return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = ReadWide(data, size);
    if (type != REG_MULTI_SZ)
        return RegistryWideToUtf8(std::wstring_view(wide.c_str()));
    std::string stored;
    std::size_t start = 0;
    while (start < wide.size()) {
        std::size_t end = wide.find(L'\0', start);
        if (end == std::wstring::npos)
            end = wide.size();
        if (end == start)
            break;
        stored += RegistryWideToUtf8(std::wstring_view(wide).substr(start, end - start));
        stored += '\0';
        start = end + 1;
    }
    return stored;
}

std::wstring WideData(const RegistryValue& value)
{
    if (value.type != REG_MULTI_SZ)
        return RegistryUtf8ToWide(value.data) + L'\0';
    std::wstring wide;
    std::size_t start = 0;
    while (start < value.data.size()) {
        std::size_t end = value.data.find('\0', start);
        if (end == std::string::npos)
            end = value.data.size();
        wide += RegistryUtf8ToWide(std::string_view(value.data).substr(start, end - start));
        wide += L'\0';
        start = end + 1;
    }
    return wide + L'\0';
}

DWORD ApiSize(const RegistryValue& value)
{
    if (!IsStringType(value.type))
        return static_cast<DWORD>(value.data.size());
    return static_cast<DWORD>(WideData(value).size() * sizeof(wchar_t));
}

// Hands value's data to the caller as RegQueryValueExW does.
DWORD CopyData(const RegistryValue& value, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (type != nullptr)
        *type = value.type;
    if (dataSize == nullptr)
        return ERROR_SUCCESS;
    const std::wstring wide = IsStringType(value.type) ? WideData(value) : std::wstring();
    const void* bytes =
        IsStringType(value.type) ? static_cast<const void*>(wide.data()) : static_cast<const void*>(value.data.data());
    const DWORD size = IsStringType(value.type) ? static_cast<DWORD>(wide.size() * sizeof(wchar_t))
                                                : static_cast<DWORD>(value.data.size());
    if (data == nullptr) {
        *dataSize = size;
        return ERROR_SUCCESS;
    }
    if (*dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (size > 0)
        std::memcpy(data, bytes, size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

// Copies name as the enumerations do: length is the buffer's size in characters.
DWORD CopyName(const std::wstring& name, LPWSTR buffer, LPDWORD length)
{
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (*length < needed) {
        *length = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), needed * sizeof(wchar_t));
    *length = needed - 1;
    return ERROR_SUCCESS;
}

void EmptyClass(LPWSTR keyClass, LPDWORD classLength)
{
    if (classLength == nullptr)
        return;
    if (keyClass != nullptr && *classLength > 0)
        keyClass[0] = L'\0';
    *classLength = 0;
}

// An HKEY resolved for one call: its record and the calling thread's connection to its
// file, which is null when the file is unavailable (a root without keys).
struct Target
{
    RegistryKeyRecord record;
    std::shared_ptr<RegistryStore> store;
};

DWORD Resolve(HKEY key, Target& target)
{
    if (!ResolveRegistryKey(key, target.record))
        return ERROR_INVALID_HANDLE;
    DWORD status = ERROR_SUCCESS;
    target.store = RegistryStore::ForThread(target.record.file, &status);
    if (target.store == nullptr && status == ERROR_BADDB)
        return ERROR_BADDB;
    if (target.store == nullptr && target.record.id != RegistryStore::kRootId)
        return ERROR_REGISTRY_IO_FAILED;
    return ERROR_SUCCESS;
}

// Resolve, then refuse a handle opened without the access the call needs.
DWORD ResolveFor(HKEY key, REGSAM access, Target& target)
{
    const DWORD code = Resolve(key, target);
    if (code != ERROR_SUCCESS)
        return code;
    return (target.record.access & access) == 0 ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

std::wstring_view Text(LPCWSTR text)
{
    return text != nullptr ? std::wstring_view(text) : std::wstring_view();
}

} // namespace

void SetRegistryFileProvider(RegistryFileProvider provider)
{
    std::lock_guard lock(g_providerMutex);
    g_provider = std::move(provider);
}

std::filesystem::path GetRegistryFile(RegistryRoot root)
{
    RegistryFileProvider provider;
    {
        std::lock_guard lock(g_providerMutex);
        provider = g_provider;
    }
    return provider ? provider(root) : GetDefaultRegistryFile(root);
}

std::filesystem::path GetDefaultRegistryFile(RegistryRoot root)
{
    if (root == RegistryRoot::LocalMachine || root == RegistryRoot::ClassesRoot) {
        std::filesystem::path folder = AbsoluteEnvironmentPath("KEZ_LOCAL_MACHINE_DIR");
        if (folder.empty())
            folder = "/var/lib/kez-qz-manager";
        return folder / (root == RegistryRoot::ClassesRoot ? "classes.db" : "registry.db");
    }
    std::filesystem::path config = AbsoluteEnvironmentPath("XDG_CONFIG_HOME");
    if (config.empty()) {
        const std::filesystem::path home = HomeFolder();
        if (home.empty())
            return {};
        config = home / ".config";
    }
    return config / "kez-qz-manager" / "registry.db";
}

void SetRegistryWriteFaultHook(RegistryWriteFaultHook hook)
{
    RegistryStore::SetWriteFaultHook(std::move(hook));
}

void SetRegistryLogHook(RegistryLogHook hook)
{
    RegistryStore::SetLogHook(std::move(hook));
}

void SetRegistryReadHook(RegistryReadHook hook)
{
    std::lock_guard lock(g_readHookMutex);
    g_readHook = std::move(hook);
}

void CloseThreadRegistryConnections()
{
    RegistryStore::CloseThreadConnections();
}

std::wstring GetRegistryErrorText(LONG code)
{
    struct Entry
    {
        LONG code;
        const wchar_t* text;
    };
    static const Entry kTexts[] = {
        {0, L"The operation completed successfully."},
        {2, L"The system cannot find the file specified."},
        {3, L"The system cannot find the path specified."},
        {5, L"Access is denied."},
        {6, L"The handle is invalid."},
        {8, L"Not enough memory resources are available to process this command."},
        {29, L"The system cannot write to the specified device."},
        {87, L"The parameter is incorrect."},
        {112, L"There is not enough space on the disk."},
        {234, L"More data is available."},
        {259, L"No more data is available."},
        {1009, L"The configuration registry database is corrupt."},
        {1013, L"The configuration registry key could not be written."},
        {1016, L"An I/O operation initiated by the registry failed unrecoverably. The registry could not read "
               L"in, or write out, or flush, one of the files that contain the system's image of the registry."},
        {1018, L"Illegal operation attempted on a registry key that has been marked for deletion."},
    };
    for (const Entry& entry : kTexts) {
        if (entry.code == code)
            return std::wstring(entry.text) + L"\r\n";
    }
    return L"Error " + std::to_wstring(code) + L".\r\n";
}

} // namespace kez::win

using kez::win::RegistryKeyRecord;
using kez::win::RegistryKeyTable;
using kez::win::RegistryStore;
using kez::win::RegistryValue;

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    kez::win::Target target;
    DWORD code = kez::win::Resolve(hKey, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    std::int64_t id = target.record.id;
    if (target.store == nullptr) {
        if (!kez::win::Text(subKey).empty() &&
            kez::win::Text(subKey).find_first_not_of(L'\\') != std::wstring_view::npos)
            return ERROR_FILE_NOT_FOUND;
    } else {
        code = target.store->FindKey(target.record.id, kez::win::Text(subKey), id);
        if (code != ERROR_SUCCESS)
            return static_cast<LSTATUS>(code);
    }
    const bool writable = target.store != nullptr && target.store->IsWritable();
    if ((desired & kez::win::kWriteRights) != 0 && !writable)
        return ERROR_ACCESS_DENIED;
    *result = RegistryKeyTable::Instance().Insert({target.record.file, id, desired});
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR subKey, DWORD reserved, LPCWSTR keyClass, DWORD options, REGSAM desired,
                        const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (options != REG_OPTION_NON_VOLATILE && options != REG_OPTION_VOLATILE)
        return ERROR_INVALID_PARAMETER;
    kez::win::Target target;
    DWORD code = kez::win::Resolve(hKey, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    if (target.store == nullptr)
        return ERROR_ACCESS_DENIED;
    std::int64_t id = 0;
    code = target.store->FindKey(target.record.id, kez::win::Text(subKey), id);
    if (code == ERROR_SUCCESS) {
        if (disposition != nullptr)
            *disposition = REG_OPENED_EXISTING_KEY;
        if ((desired & kez::win::kWriteRights) != 0 && !target.store->IsWritable())
            return ERROR_ACCESS_DENIED;
    } else if (code == ERROR_FILE_NOT_FOUND) {
        if ((target.record.access & KEY_CREATE_SUB_KEY) == 0 || !target.store->IsWritable())
            return ERROR_ACCESS_DENIED;
        bool created = false;
        code = target.store->CreateKey(target.record.id, kez::win::Text(subKey), id, created);
        if (code != ERROR_SUCCESS)
            return static_cast<LSTATUS>(code);
        if (disposition != nullptr)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    } else {
        return static_cast<LSTATUS>(code);
    }
    *result = RegistryKeyTable::Instance().Insert({target.record.file, id, desired});
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey)
{
    if (kez::win::PredefinedRegistryRoot(hKey))
        return ERROR_SUCCESS;
    return RegistryKeyTable::Instance().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY hKey)
{
    RegistryKeyRecord record;
    return kez::win::ResolveRegistryKey(hKey, record) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (data != nullptr && dataSize == nullptr)
        return ERROR_INVALID_PARAMETER;
    kez::win::Target target;
    DWORD code = kez::win::ResolveFor(hKey, KEY_QUERY_VALUE, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    if (target.store == nullptr)
        return ERROR_FILE_NOT_FOUND;
    RegistryValue value;
    code = target.store->GetValue(target.record.id, kez::win::Text(valueName), value);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    return static_cast<LSTATUS>(kez::win::CopyData(value, type, data, dataSize));
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (data == nullptr && dataSize > 0)
        return ERROR_INVALID_PARAMETER;
    kez::win::Target target;
    DWORD code = kez::win::Resolve(hKey, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    if ((target.record.access & KEY_SET_VALUE) == 0 || target.store == nullptr)
        return ERROR_ACCESS_DENIED;
    code = target.store->SetValue(target.record.id, kez::win::Text(valueName), type,
                                  kez::win::ToStored(type, data, dataSize));
    return static_cast<LSTATUS>(code);
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR valueName)
{
    kez::win::Target target;
    DWORD code = kez::win::Resolve(hKey, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    if ((target.record.access & KEY_SET_VALUE) == 0 || target.store == nullptr)
        return ERROR_ACCESS_DENIED;
    return static_cast<LSTATUS>(target.store->DeleteValue(target.record.id, kez::win::Text(valueName)));
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR subKey)
{
    if (subKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    kez::win::Target target;
    const DWORD code = kez::win::Resolve(hKey, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    if (target.store == nullptr)
        return ERROR_ACCESS_DENIED;
    return static_cast<LSTATUS>(target.store->DeleteKey(target.record.id, subKey));
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR subKey)
{
    kez::win::Target target;
    const DWORD code = kez::win::Resolve(hKey, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    const bool ownContents = kez::win::Text(subKey).empty();
    if (target.store == nullptr || (ownContents && (target.record.access & KEY_SET_VALUE) == 0))
        return ERROR_ACCESS_DENIED;
    return static_cast<LSTATUS>(target.store->DeleteTree(target.record.id, kez::win::Text(subKey), ownContents));
}

LSTATUS SHDeleteKeyW(HKEY hKey, LPCWSTR subKey)
{
    kez::win::Target target;
    const DWORD code = kez::win::Resolve(hKey, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    if (target.store == nullptr)
        return ERROR_ACCESS_DENIED;
    return static_cast<LSTATUS>(target.store->DeleteTree(target.record.id, kez::win::Text(subKey), false));
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                      LPDWORD classLength, FILETIME* lastWriteTime)
{
    if (name == nullptr || nameLength == nullptr)
        return ERROR_INVALID_PARAMETER;
    kez::win::RunReadHook();
    kez::win::Target target;
    DWORD code = kez::win::ResolveFor(hKey, KEY_ENUMERATE_SUB_KEYS, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    if (target.store == nullptr)
        return ERROR_NO_MORE_ITEMS;
    std::wstring found;
    code = target.store->EnumKey(target.record.id, index, found);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    code = kez::win::CopyName(found, name, nameLength);
    if (code == ERROR_SUCCESS)
        kez::win::EmptyClass(keyClass, classLength);
    return static_cast<LSTATUS>(code);
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize)
{
    if (valueName == nullptr || valueNameLength == nullptr || (data != nullptr && dataSize == nullptr))
        return ERROR_INVALID_PARAMETER;
    kez::win::RunReadHook();
    kez::win::Target target;
    DWORD code = kez::win::ResolveFor(hKey, KEY_QUERY_VALUE, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    if (target.store == nullptr)
        return ERROR_NO_MORE_ITEMS;
    RegistryValue value;
    code = target.store->EnumValue(target.record.id, index, value);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    code = kez::win::CopyName(value.name, valueName, valueNameLength);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    return static_cast<LSTATUS>(kez::win::CopyData(value, type, data, dataSize));
}

namespace kez::win {

LSTATUS ReadRegistryTree(HKEY key, LPCWSTR subKey, RegistryTree& tree)
{
    tree = RegistryTree();
    Target target;
    DWORD code = ResolveFor(key, KEY_QUERY_VALUE, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    if (target.store == nullptr)
        return Text(subKey).find_first_not_of(L'\\') != std::wstring_view::npos ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    code = target.store->BeginSnapshot();
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    std::int64_t id = target.record.id;
    code = target.store->FindKey(target.record.id, Text(subKey), id);
    if (code == ERROR_SUCCESS)
        code = target.store->ReadTree(id, tree);
    target.store->EndSnapshot();
    if (code != ERROR_SUCCESS)
        tree = RegistryTree();
    return static_cast<LSTATUS>(code);
}

} // namespace kez::win

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime)
{
    kez::win::Target target;
    DWORD code = kez::win::ResolveFor(hKey, KEY_QUERY_VALUE, target);
    if (code != ERROR_SUCCESS)
        return static_cast<LSTATUS>(code);
    DWORD keyCount = 0;
    DWORD keyLength = 0;
    std::vector<RegistryValue> list;
    if (target.store != nullptr) {
        code = target.store->SubKeyInfo(target.record.id, keyCount, keyLength);
        if (code == ERROR_SUCCESS)
            code = target.store->ListValues(target.record.id, list);
        if (code != ERROR_SUCCESS)
            return static_cast<LSTATUS>(code);
    }
    DWORD nameLength = 0;
    DWORD dataLength = 0;
    for (const RegistryValue& value : list) {
        nameLength = std::max<DWORD>(nameLength, static_cast<DWORD>(value.name.size()));
        dataLength = std::max<DWORD>(dataLength, kez::win::ApiSize(value));
    }
    kez::win::EmptyClass(keyClass, classLength);
    if (subKeys != nullptr)
        *subKeys = keyCount;
    if (maxSubKeyLength != nullptr)
        *maxSubKeyLength = keyLength;
    if (maxClassLength != nullptr)
        *maxClassLength = 0;
    if (values != nullptr)
        *values = static_cast<DWORD>(list.size());
    if (maxValueNameLength != nullptr)
        *maxValueNameLength = nameLength;
    if (maxValueLength != nullptr)
        *maxValueLength = dataLength;
    if (securityDescriptorSize != nullptr)
        *securityDescriptorSize = 0;
    return ERROR_SUCCESS;
}

#pragma once

// The registry: a typed key/value store, one SQLite file per root (the current user's
// and the local machine's). Key and value names are case-insensitive and keep the case
// they were created with; subkeys enumerate in the platform's order (names compared in
// upper case, so '_' sorts after the letters), values in creation order. Key paths are
// taken as given: '\' separates keys, empty segments are skipped, nothing else is
// special (they are never file-system paths).
//
// Every write is one transaction; RegistryTransaction (RegistryTransaction.h) groups
// many, and RegistryReadSnapshot makes many reads see one state of the tree. The file is
// shared through WAL and a busy time-out, so other threads and other processes see
// either the old tree or the new one. Each thread uses its own connection to a file; an
// HKEY may be used from any thread.
//
// Sizes of string data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are bytes of the wide
// buffer as it lies in memory: sizeof(wchar_t) per character, terminator included, so a
// buffer allocated from a reported size always holds the data. The text is the same as
// on the platform; names are counted in characters.

#include "base/platform/win/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
// Declared by the kernel model; the registry ignores them.
struct SECURITY_ATTRIBUTES;
// No write times are kept: FILETIME arguments are accepted and left untouched.
struct FILETIME;

// The file associations' root: a store of its own beside the local machine's.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Volatile keys are kept like any other: there is no boot that would drop them.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Codes of the store beyond the common ones of WinTypes.h.
constexpr DWORD ERROR_BADDB = 1009;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;
constexpr DWORD ERROR_KEY_DELETED = 1018;

// A null or empty subKey opens a new handle to hKey's own key. Fails with
// ERROR_FILE_NOT_FOUND for a missing key and ERROR_ACCESS_DENIED when write access is
// asked of a store that is read-only. *result is null on failure.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);

// Creates every missing key along subKey (needs KEY_CREATE_SUB_KEY on hKey) or opens the
// existing one; the disposition tells which. An existing key asked for write access in a
// read-only store fails with ERROR_ACCESS_DENIED and the disposition
// REG_OPENED_EXISTING_KEY. A desired access of 0 opens a handle with no rights. Options
// other than REG_OPTION_NON_VOLATILE and REG_OPTION_VOLATILE are ERROR_INVALID_PARAMETER.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR subKey, DWORD reserved, LPCWSTR keyClass, DWORD options, REGSAM desired,
                        const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);

// Closing a predefined key does nothing.
LSTATUS RegCloseKey(HKEY hKey);
// Every commit already reached the file; checks the handle only.
LSTATUS RegFlushKey(HKEY hKey);

// A null or empty name is the key's unnamed value. With data null and size given, only
// the size is reported; a buffer that is too small gets nothing, the size is set to the
// one needed and the result is ERROR_MORE_DATA. Needs KEY_QUERY_VALUE.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);

// String types keep the text up to the first NUL (a REG_MULTI_SZ up to its empty
// string); other types keep their bytes exactly. Overwriting a value keeps its name's
// case and its place in the enumeration. Needs KEY_SET_VALUE.
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR valueName);

// Deletes one key with its values; a key that still has subkeys, and the root itself,
// fail with ERROR_ACCESS_DENIED. An empty subKey names hKey's own key. Handles still
// open on a deleted key fail with ERROR_KEY_DELETED.
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR subKey);

// Deletes subKey with everything below it; a null subKey deletes hKey's subkeys and
// values but keeps the key (that form needs KEY_SET_VALUE). One transaction.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR subKey);
// The shell's form: the key itself and its subtree.
LSTATUS SHDeleteKeyW(HKEY hKey, LPCWSTR subKey);

// nameLength: in, the buffer's size in characters with the terminator; out, the length
// without it. A buffer that is too small gets ERROR_MORE_DATA and nameLength is set to the
// size needed, terminator included. The class is always empty. ERROR_NO_MORE_ITEMS after
// the last index. Needs KEY_ENUMERATE_SUB_KEYS.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                      LPDWORD classLength, FILETIME* lastWriteTime);

// Names as for RegEnumKeyExW, data as for RegQueryValueExW; when only the data does not
// fit, the name is still returned. Needs KEY_QUERY_VALUE.
LSTATUS RegEnumValueW(HKEY hKey, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize);

// Counts of subkeys and values, the longest subkey and value names in characters
// (without terminator) and the largest value data in bytes. Any output may be null.
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime);

namespace kez::win {

enum class RegistryRoot
{
    CurrentUser,
    LocalMachine,
    ClassesRoot,
};

// Where the two roots live. The application installs the well-known folders' answer at
// start-up (this layer sits below them); without a provider the same rules are applied
// here: the current user's $XDG_CONFIG_HOME/kez-qz-manager/registry.db (else ~/.config),
// the local machine's $KEZ_LOCAL_MACHINE_DIR/registry.db (else
// /var/lib/kez-qz-manager/registry.db), the classes root's classes.db in that folder. Environment values that are not
// absolute are ignored. The file is looked up at each use of a predefined key; keys opened before a change stay in
// their file. An empty path leaves that root without keys (reads find nothing, writes are denied). A missing file is
// created with mode 0600 and missing folders with mode 0700; a file that cannot be opened for writing is opened
// read-only when it exists. A damaged file (a folder or other non-file in its place, or
// a file that is no database of the store's, such as a truncated one) is never written:
// every call on that root fails with ERROR_BADDB, and the first one in the process says
// so, with the file's path, in a message box and through the log hook.
using RegistryFileProvider = std::function<std::filesystem::path(RegistryRoot)>;
void SetRegistryFileProvider(RegistryFileProvider provider);
std::filesystem::path GetRegistryFile(RegistryRoot root);
std::filesystem::path GetDefaultRegistryFile(RegistryRoot root);

// Fault injection for tests: the hook runs at the end of every write, inside its
// transaction; a non-zero answer fails that write with that code as if the store had
// failed, and rolls it back. Null removes the hook.
using RegistryWriteFaultHook = std::function<LONG()>;
void SetRegistryWriteFaultHook(RegistryWriteFaultHook hook);

// For tests: the hook runs at the start of every RegEnumKeyExW and RegEnumValueW call, on
// the calling thread, so that a test can change the tree in the middle of a walk. Null
// removes the hook.
using RegistryReadHook = std::function<void()>;
void SetRegistryReadHook(RegistryReadHook hook);

// Where the registry's notices go besides a message box (a damaged file, named with its
// path); the layer that keeps the trace log installs it, this layer sits below it. Null
// removes it.
using RegistryLogHook = std::function<void(const std::wstring& text)>;
void SetRegistryLogHook(RegistryLogHook hook);

// Transactions the process committed to any registry file since it started: each
// write outside a RegistryTransaction counts one, a RegistryTransaction one however many
// writes it holds. Start-up and benchmarks read it to keep the disk syncs few.
std::uint64_t GetRegistryCommitCount();

// A key as stored: its values in their enumeration order (text in the store's UTF-8 form,
// other types as their bytes) and its subkeys in theirs, each with everything below it.
struct RegistryTree
{
    struct Value
    {
        std::wstring name;
        DWORD type = REG_NONE;
        std::string data;
        bool operator==(const Value&) const = default;
    };
    std::wstring name;
    std::vector<Value> values;
    std::vector<RegistryTree> subKeys;
    bool operator==(const RegistryTree&) const = default;
};

// The key subKey names below key (null or empty: key itself) with its whole subtree, read
// as one state of the file (inside a RegistryTransaction, that transaction's tree). The
// top node's name is left empty. ERROR_FILE_NOT_FOUND for a missing key; needs
// KEY_QUERY_VALUE on key.
LSTATUS ReadRegistryTree(HKEY key, LPCWSTR subKey, RegistryTree& tree);

// Closes the calling thread's connections that no transaction or snapshot holds; a thread's
// connections also close when it ends.
void CloseThreadRegistryConnections();

// The system's message text for a code the registry calls return, ending in a line
// break; "Error <code>." for codes it does not know.
std::wstring GetRegistryErrorText(LONG code);

} // namespace kez::win

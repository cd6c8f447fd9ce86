#pragma once

#include "base/platform/win/Registry.h"

#include <string>
#include <vector>

// An accessor for one registry key (a root plus a subkey path) that opens the key lazily,
// in read or write mode as each operation needs, and reads and writes its values as
// REG_SZ text: integers in decimal, booleans "true"/"false". Short-lived and owned by one
// thread; separate accessors on the same key may run on different threads.
//
// The open result is the code of the last attempt to open or create the key, the last
// result that of the last operation on a value or the key's contents; a failed open
// resets the last result, so a caller can tell a missing key from a missing value. Each
// operation reports a failure through DisplayError when its flag asks for it.
class CRegistryUtility
{
public:
    // A boolean text had none of the accepted forms.
    static constexpr LONG kErrorInvalidBool = 47114711;
    // A text that must not be empty was empty.
    static constexpr LONG kErrorEmptyString = 47114712;
    // CreateKey's default mask: the access follows the write flag.
    static constexpr DWORD kAccessByWriteFlag = 0xFFFFFFFF;

    // A null root is reported as a failed assertion.
    CRegistryUtility(const std::wstring& subKey, HKEY rootKey);
    virtual ~CRegistryUtility();
    CRegistryUtility(const CRegistryUtility&) = delete;
    CRegistryUtility& operator=(const CRegistryUtility&) = delete;

    // A path that differs (case-sensitively) closes the open key; an empty one is
    // reported as a failed assertion and still taken.
    void SetSubKey(const std::wstring& subKey);

    bool OpenKey(bool forWrite, bool create, bool reportErrors);
    // With an explicit mask of 0, a key that exists but cannot be opened so
    // (ERROR_ACCESS_DENIED with REG_OPENED_EXISTING_KEY) counts as success and stays closed.
    bool CreateKey(bool reportErrors, bool forWrite, DWORD accessMask = kAccessByWriteFlag);
    bool ExistsKey();

    // The value's text, read whole whatever its length; the default on any failure (and,
    // with mustNotBeEmpty, for an empty text). The reference stays valid until the next
    // read of this accessor.
    const std::wstring& GetString(const std::wstring& name, const std::wstring& defaultValue, bool reportErrors,
                                  bool reportOpenErrors, bool mustNotBeEmpty);
    // "1", "true", "yes" and "0", "false", "no" in any letter case.
    bool GetBool(const std::wstring& name, bool defaultValue, bool reportErrors, bool reportOpenErrors);
    // Decimal as the C library's atoi reads it (leading blanks, a sign, the digits up to
    // the first other character; none give 0), clamped to the int range.
    int GetInt(const std::wstring& name, int defaultValue, bool reportErrors, bool reportOpenErrors);

    // Writing creates the key and every missing key above it.
    bool WriteString(const std::wstring& name, const std::wstring& value, bool reportErrors, bool reportOpenErrors);
    bool WriteBool(const std::wstring& name, bool value, bool reportErrors, bool reportOpenErrors);
    bool WriteInt(const std::wstring& name, int value, bool reportErrors, bool reportOpenErrors);

    bool Delete(const std::wstring& name, bool reportErrors, bool reportOpenErrors);
    // Removes the accessor's own key, which must have no subkeys.
    bool DeleteSubKey(bool reportErrors, bool reportOpenErrors);

    DWORD NoOfValues(bool reportErrors, bool reportOpenErrors);
    // Names in enumeration order, whole whatever their length.
    bool GetSubKeys(std::vector<std::wstring>& names, bool reportErrors, bool reportOpenErrors);
    bool GetSubValues(std::vector<std::wstring>& names, bool reportErrors, bool reportOpenErrors);

    // True when neither result shows a failure; otherwise one information box about it.
    bool DisplayError();

    HKEY GetRootKey() const { return m_hRootKey; }
    const std::wstring& GetSubKey() const { return m_strSubKey; }
    bool IsOpen() const { return m_hKey != nullptr; }
    bool IsOpenForWrite() const { return m_hKey != nullptr && m_bOpenForWrite; }
    LONG GetOpenResult() const { return m_lOpenResult; }
    LONG GetLastResult() const { return m_lLastResult; }

private:
    void CloseKey();
    // Enumerates names by index with RegEnumKeyExW or RegEnumValueW.
    bool EnumerateNames(std::vector<std::wstring>& names, bool keys, bool reportErrors, bool reportOpenErrors);

    HKEY m_hRootKey = nullptr;
    HKEY m_hKey = nullptr;
    bool m_bOpenForWrite = false;
    std::wstring m_strSubKey;
    std::wstring m_strValueName;
    LONG m_lOpenResult = 0;
    LONG m_lLastResult = 0;
    std::wstring m_strValue;
};

#include "base/utilities/RegistryUtility.h"

#include "base/platform/win/MessageBox.h"
#include "base/platform/win/Registry.h"
#include "base/platform/win/Text.h"
#include "base/utilities/CaseFold.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include <ace/Log_Msg.h>

#include <algorithm>
#include <climits>

namespace {

// The stores' notices go to the trace log: a damaged settings file, and names of the
// registry or a server that came to share one case fold when an older file was upgraded.
[[maybe_unused]] const bool kRegistryLogInstalled = [] {
    kez::win::SetRegistryLogHook([](const std::wstring& text) {
        ACE_DEBUG((LM_ERROR, ACE_TEXT("%C\n"), kez::utils::WideToUtf8(text).c_str()));
    });
    kez::win::SetFoldCollisionHook([](std::string_view store, std::string_view kept, std::string_view other) {
        ACE_DEBUG((LM_WARNING,
                   ACE_TEXT("%.*C: the names \"%.*C\" and \"%.*C\" now fold alike; both are kept and \"%.*C\" is found "
                            "by either\n"),
                   static_cast<int>(store.size()), store.data(), static_cast<int>(kept.size()), kept.data(),
                   static_cast<int>(other.size()), other.data(), static_cast<int>(kept.size()), kept.data()));
    });
    return true;
}();

// A value that grows between the size query and the read is asked for again.
constexpr int kReadAttempts = 4;
// Names shorter than this need no second call.
constexpr DWORD kNameBuffer = 260;

bool IsBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

int ParseInt(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

CRegistryUtility::CRegistryUtility(const std::wstring& subKey, HKEY rootKey) : m_hRootKey(rootKey), m_strSubKey(subKey)
{
    if (rootKey == nullptr)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
}

CRegistryUtility::~CRegistryUtility()
{
    CloseKey();
}

void CRegistryUtility::CloseKey()
{
    if (m_hKey != nullptr) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
}

void CRegistryUtility::SetSubKey(const std::wstring& subKey)
{
    if (subKey.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", false);
    if (subKey == m_strSubKey)
        return;
    CloseKey();
    m_strSubKey = subKey;
}

bool CRegistryUtility::OpenKey(bool forWrite, bool create, bool reportErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::OpenKey");
    bool justClosed = false;
    if (m_hKey != nullptr && m_bOpenForWrite != forWrite) {
        CloseKey();
        justClosed = true;
    }
    if (m_hKey != nullptr)
        return true;

    const REGSAM access = forWrite ? KEY_WRITE : KEY_READ;
    HKEY key = nullptr;
    if (create && !justClosed) {
        DWORD disposition = 0;
        m_lOpenResult =
            RegCreateKeyExW(m_hRootKey, m_strSubKey.c_str(), 0, L"", 0, access, nullptr, &key, &disposition);
    } else {
        m_lOpenResult = RegOpenKeyExW(m_hRootKey, m_strSubKey.c_str(), 0, access, &key);
    }
    if (m_lOpenResult == ERROR_SUCCESS) {
        m_hKey = key;
        m_bOpenForWrite = forWrite;
        return true;
    }
    m_hKey = nullptr;
    m_lLastResult = 0;
    if (reportErrors)
        DisplayError();
    return false;
}

bool CRegistryUtility::CreateKey(bool reportErrors, bool forWrite, DWORD accessMask)
{
    const bool byWriteFlag = accessMask == kAccessByWriteFlag;
    const REGSAM access = byWriteFlag ? (forWrite ? KEY_WRITE : KEY_READ) : accessMask;
    CloseKey();
    HKEY key = nullptr;
    DWORD disposition = 0;
    m_lOpenResult = RegCreateKeyExW(m_hRootKey, m_strSubKey.c_str(), 0, L"", 0, access, nullptr, &key, &disposition);
    if (m_lOpenResult == ERROR_SUCCESS) {
        m_hKey = key;
        m_bOpenForWrite = byWriteFlag && forWrite;
        return true;
    }
    m_hKey = nullptr;
    m_lLastResult = 0;
    if (accessMask == 0 && m_lOpenResult == ERROR_ACCESS_DENIED && disposition == REG_OPENED_EXISTING_KEY)
        return true;
    if (reportErrors)
        DisplayError();
    return false;
}

bool CRegistryUtility::ExistsKey()
{
    m_strValueName.clear();
    return OpenKey(/*forWrite=*/false, /*create=*/false, /*reportErrors=*/false);
}

const std::wstring& CRegistryUtility::GetString(const std::wstring& name, const std::wstring& defaultValue,
                                                bool reportErrors, bool reportOpenErrors, bool mustNotBeEmpty)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::GetString");
    m_strValueName = name;
    if (!OpenKey(false, false, reportOpenErrors)) {
        m_strValue = defaultValue;
        return m_strValue;
    }

    // The size first, so a text of any length is read whole.
    LONG result = ERROR_MORE_DATA;
    std::vector<wchar_t> buffer;
    for (int attempt = 0; attempt < kReadAttempts && result == ERROR_MORE_DATA; ++attempt) {
        DWORD size = 0;
        result = RegQueryValueExW(m_hKey, name.c_str(), nullptr, nullptr, nullptr, &size);
        if (result != ERROR_SUCCESS)
            break;
        // One element more than the data, zero, so the text always ends.
        buffer.assign((size + sizeof(wchar_t) - 1) / sizeof(wchar_t) + 1, L'\0');
        result =
            RegQueryValueExW(m_hKey, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size);
    }
    m_lLastResult = result;
    m_strValue = result == ERROR_SUCCESS ? std::wstring(buffer.data()) : std::wstring();
    if (result == ERROR_SUCCESS && mustNotBeEmpty && m_strValue.empty())
        m_lLastResult = kErrorEmptyString;
    if (m_lLastResult != ERROR_SUCCESS) {
        m_strValue = defaultValue;
        if (reportErrors)
            DisplayError();
    }
    return m_strValue;
}

bool CRegistryUtility::GetBool(const std::wstring& name, bool defaultValue, bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::GetBool");
    GetString(name, L"", reportErrors, reportOpenErrors, true);
    if (m_lOpenResult != ERROR_SUCCESS || m_lLastResult != ERROR_SUCCESS)
        return defaultValue;
    const std::wstring text = kez::utils::CaseFold(m_strValue);
    if (text == L"1" || text == L"true" || text == L"yes")
        return true;
    if (text == L"0" || text == L"false" || text == L"no")
        return false;
    m_lLastResult = kErrorInvalidBool;
    m_strValue.clear();
    if (reportErrors)
        DisplayError();
    return defaultValue;
}

int CRegistryUtility::GetInt(const std::wstring& name, int defaultValue, bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::GetInt");
    GetString(name, L"", reportErrors, reportOpenErrors, true);
    if (m_lOpenResult != ERROR_SUCCESS || m_lLastResult != ERROR_SUCCESS)
        return defaultValue;
    return ParseInt(m_strValue);
}

bool CRegistryUtility::WriteString(const std::wstring& name, const std::wstring& value, bool reportErrors,
                                   bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::WriteString");
    m_strValueName = name;
    if (!OpenKey(true, true, reportOpenErrors))
        return false;
    m_lLastResult = RegSetValueExW(m_hKey, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (m_lLastResult != ERROR_SUCCESS && reportErrors)
        DisplayError();
    return m_lLastResult == ERROR_SUCCESS;
}

bool CRegistryUtility::WriteBool(const std::wstring& name, bool value, bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::WriteBool");
    return WriteString(name, value ? L"true" : L"false", reportErrors, reportOpenErrors);
}

bool CRegistryUtility::WriteInt(const std::wstring& name, int value, bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::WriteInt");
    return WriteString(name, std::to_wstring(value), reportErrors, reportOpenErrors);
}

bool CRegistryUtility::Delete(const std::wstring& name, bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::Delete");
    m_strValueName = name;
    if (!OpenKey(true, false, reportOpenErrors))
        return false;
    m_lLastResult = RegDeleteValueW(m_hKey, name.c_str());
    if (m_lLastResult != ERROR_SUCCESS && reportErrors)
        DisplayError();
    return m_lLastResult == ERROR_SUCCESS;
}

bool CRegistryUtility::DeleteSubKey(bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::DeleteSubKey");
    m_strValueName.clear();
    if (!OpenKey(true, false, reportOpenErrors))
        return false;
    m_lLastResult = RegDeleteKeyW(m_hRootKey, m_strSubKey.c_str());
    if (m_lLastResult == ERROR_SUCCESS) {
        CloseKey();
        return true;
    }
    if (reportErrors)
        DisplayError();
    return false;
}

DWORD CRegistryUtility::NoOfValues(bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::NoOfValues");
    m_strValueName.clear();
    if (!OpenKey(false, false, reportOpenErrors))
        return 0;
    DWORD values = 0;
    m_lLastResult = RegQueryInfoKeyW(m_hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                                     nullptr, nullptr, nullptr);
    if (m_lLastResult != ERROR_SUCCESS) {
        if (reportErrors)
            DisplayError();
        return 0;
    }
    return values;
}

bool CRegistryUtility::GetSubKeys(std::vector<std::wstring>& names, bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::GetSubKeys");
    return EnumerateNames(names, true, reportErrors, reportOpenErrors);
}

bool CRegistryUtility::GetSubValues(std::vector<std::wstring>& names, bool reportErrors, bool reportOpenErrors)
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::GetSubValues");
    return EnumerateNames(names, false, reportErrors, reportOpenErrors);
}

bool CRegistryUtility::EnumerateNames(std::vector<std::wstring>& names, bool keys, bool reportErrors,
                                      bool reportOpenErrors)
{
    names.clear();
    m_strValueName.clear();
    if (!OpenKey(false, false, reportOpenErrors))
        return false;
    std::vector<wchar_t> buffer(kNameBuffer);
    DWORD index = 0;
    for (;;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        const LONG result =
            keys ? RegEnumKeyExW(m_hKey, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
                 : RegEnumValueW(m_hKey, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_SUCCESS) {
            names.emplace_back(buffer.data(), length);
            ++index;
        } else if (result == ERROR_MORE_DATA) {
            // A longer name: the same index again with room for it.
            buffer.resize(std::max<std::size_t>(length, buffer.size() * 2));
        } else if (result == ERROR_NO_MORE_ITEMS) {
            m_lLastResult = ERROR_SUCCESS;
            return true;
        } else {
            m_lLastResult = result;
            if (reportErrors)
                DisplayError();
            return false;
        }
    }
}

bool CRegistryUtility::DisplayError()
{
    KEZ_FUNCTION_TRACE(L"CRegistryUtility::DisplayError");
    if (m_lOpenResult == ERROR_SUCCESS && m_lLastResult == ERROR_SUCCESS)
        return true;
    std::wstring text;
    if (m_lLastResult == kErrorInvalidBool)
        text = L"Boolean value did not have the format expected!";
    else if (m_lLastResult == kErrorEmptyString)
        text = L"Invalid (empty) string as registry value!";
    else
        text = kez::win::GetRegistryErrorText(m_lOpenResult != ERROR_SUCCESS ? m_lOpenResult : m_lLastResult) +
               m_strSubKey + L"\\" + m_strValueName;
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION);
    return false;
}

#include "gui/login/AutoLoginServers.h"

#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/options/OptionsGeneralLogin.h"
#include "base/platform/win/Text.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/StringUtilities.h"
#include "gui/controls/VListCtrl.h"
#include "gui/login/LoginApp.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr wchar_t kServer[] = L"Server";
constexpr wchar_t kType[] = L"Type";
constexpr wchar_t kVersion[] = L"Version";
constexpr wchar_t kUserId[] = L"UserId";
constexpr wchar_t kUserName[] = L"UserName";
constexpr wchar_t kPassword[] = L"Password";
constexpr wchar_t kAsSysAdmin[] = L"AsSysAdmin";
constexpr wchar_t kEnableAutoLogin[] = L"EnableAutoLogin";
constexpr wchar_t kTextColor[] = L"TextColor";

constexpr unsigned int kServerColumn = CRowServer::eColServer;
constexpr unsigned int kLogWarning = 4;

std::wstring EntryName(std::size_t position)
{
    wchar_t buffer[24];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%04zu", position);
    return buffer;
}

// The registry keeps wide text; a version is ASCII, so the high byte of each character goes.
std::string NarrowVersionText(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (wchar_t c : text)
        narrow.push_back(static_cast<char>(static_cast<unsigned long>(c) & 0xFF));
    return narrow;
}

std::wstring WidenVersionText(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

bool ReadEntry(const std::wstring& path, CRowServerCheckable*& row)
{
    CRegistryUtilityCU entry(path);
    const std::wstring server =
        entry.GetString(kServer, L"", /*reportErrors=*/false, /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/true);
    if (server.empty())
        return false;
    const std::wstring typeText =
        entry.GetString(kType, L"", /*reportErrors=*/false, /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/true);
    const unsigned char type =
        typeText.empty() ? 1 : static_cast<unsigned char>(static_cast<unsigned int>(kez::utils::WToI(typeText)));
    DBVERSION version;
    version = NarrowVersionText(entry.GetString(kVersion, L"0.0.0.0", /*reportErrors=*/false,
                                                /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/true));
    const auto userId = static_cast<unsigned short>(static_cast<unsigned int>(entry.GetInt(kUserId, 0, false, false)));
    const std::wstring userName =
        entry.GetString(kUserName, L"", /*reportErrors=*/false, /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/true);
    const std::wstring password =
        entry.GetString(kPassword, L"", /*reportErrors=*/false, /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
    const bool asSysAdmin =
        entry.GetBool(kAsSysAdmin, /*defaultValue=*/false, /*reportErrors=*/false, /*reportOpenErrors=*/false);
    const bool enabled =
        entry.GetBool(kEnableAutoLogin, /*defaultValue=*/false, /*reportErrors=*/false, /*reportOpenErrors=*/false);
    const auto color = static_cast<unsigned long>(static_cast<unsigned int>(entry.GetInt(kTextColor, 0, false, false)));

    row =
        new CRowServerCheckable(CRowServer(server, type, version, userId, userName, password, asSysAdmin, 0), enabled);
    CAutoLoginServers::SetTextColor(*row, color);
    return true;
}

bool ColorMapsEqual(const CColorable& a, const CColorable& b)
{
    const auto& left = a.GetColors();
    const auto& right = b.GetColors();
    if (left.size() != right.size())
        return false;
    return std::equal(left.begin(), left.end(), right.begin(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.IsEqual(y.second) && y.second.IsEqual(x.second);
    });
}

} // namespace

CAutoLoginServers::CAutoLoginServers() = default;

CAutoLoginServers::CAutoLoginServers(const CAutoLoginServers& other) : CAutoLoginServers()
{
    *this = other;
}

CAutoLoginServers::CAutoLoginServers(const CVListCtrl& list) : CAutoLoginServers()
{
    CVLightLockGuard guard(m_lock);
    for (std::size_t i = 0; i < list.GetRowCount(); ++i) {
        const auto* row = dynamic_cast<const CRowServerCheckable*>(list.GetRowAt(i));
        if (!row) {
            KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, L"", true);
            break;
        }
        Add(*row, false);
    }
}

CAutoLoginServers& CAutoLoginServers::operator=(const CAutoLoginServers& other)
{
    if (&other == this)
        return *this;
    Clear();
    CVLightLockGuard guard(m_lock);
    for (const CRowServerCheckable* row : other.m_vecRows)
        Add(*row, false);
    return *this;
}

CAutoLoginServers::~CAutoLoginServers()
{
    Clear();
}

bool CAutoLoginServers::operator==(const CAutoLoginServers& other) const
{
    CVLightLockGuard guard(m_lock);
    if (m_mapIndex.size() != other.m_mapIndex.size() || m_vecRows.size() != other.m_vecRows.size())
        return false;
    for (const auto& entry : other.m_mapIndex) {
        if (m_mapIndex.find(entry.first) == m_mapIndex.end())
            return false;
    }
    for (std::size_t i = 0; i < m_vecRows.size(); ++i) {
        const CRowServerCheckable& mine = *m_vecRows[i];
        const CRowServerCheckable& theirs = *other.m_vecRows[i];
        // Both ways: a column only one of the rows holds (a version) is a difference.
        if (!mine.IsEqual(theirs) || !theirs.IsEqual(mine))
            return false;
        if (!ColorMapsEqual(mine, theirs) || mine.IsChecked() != theirs.IsChecked())
            return false;
    }
    return true;
}

std::wstring CAutoLoginServers::GetRegistryPath()
{
    return GetRegistryRootKeyPath() + L"\\settings\\general\\login\\logins";
}

void CAutoLoginServers::Read()
{
    Clear();
    CVLightLockGuard guard(m_lock);
    const std::wstring path = GetRegistryPath();
    std::vector<std::wstring> names;
    CRegistryUtilityCU logins(path);
    logins.GetSubKeys(names, false, false);
    // Character by character, so "0002" comes before "0010" and names of letters last.
    std::sort(names.begin(), names.end());

    std::size_t skipped = 0;
    std::size_t beyondCap = 0;
    for (const std::wstring& name : names) {
        if (m_vecRows.size() >= kMaxEntries) {
            ++beyondCap;
            continue;
        }
        CRowServerCheckable* row = nullptr;
        if (!ReadEntry(path + L"\\" + name, row)) {
            ++skipped;
            continue;
        }
        if (!Add(*row, false))
            ++skipped;
        delete row;
    }
    guard.Leave();

    if (skipped != 0) {
        kez::login::GetKezDbManagerApp().LogMessage(
            kLogWarning, L"Auto login: " + std::to_wstring(skipped) +
                             L" entries without a usable server were skipped while reading the server list.");
    }
    if (beyondCap != 0) {
        kez::login::GetKezDbManagerApp().LogMessage(kLogWarning, L"Auto login: the server list holds more than " +
                                                                     std::to_wstring(kMaxEntries) + L" entries; " +
                                                                     std::to_wstring(beyondCap) + L" were not read.");
    }
}

void CAutoLoginServers::Write()
{
    CVLightLockGuard guard(m_lock);
    const std::wstring path = GetRegistryPath();
    std::vector<std::wstring> names;
    {
        CRegistryUtilityCU logins(path);
        logins.GetSubKeys(names, false, false);
    }
    for (const std::wstring& name : names)
        RegDeleteTreeW(HKEY_CURRENT_USER, (path + L"\\" + name).c_str());

    std::size_t position = 0;
    for (const CRowServerCheckable* row : m_vecRows) {
        CRegistryUtilityCU entry(path + L"\\" + EntryName(++position));
        entry.CreateKey(false, true);
        entry.WriteString(kServer, row->GetServer(), false, false);
        entry.WriteString(kType, std::to_wstring(static_cast<unsigned int>(GetType(*row))), false, false);
        entry.WriteString(kVersion, WidenVersionText(row->GetVersion().ToString(true)), false, false);
        entry.WriteString(kUserId, std::to_wstring(static_cast<unsigned int>(GetUserId(*row))), false, false);
        entry.WriteString(kUserName, GetUserName(*row), false, false);
        entry.WriteString(kPassword, GetPassword(*row), false, false);
        entry.WriteBool(kAsSysAdmin, GetAsSysAdmin(*row), false, false);
        entry.WriteBool(kEnableAutoLogin, row->IsChecked(), false, false);

        unsigned long textColor = 0;
        CVListCtrlColor color;
        if (row->GetColor(color, kServerColumn, CVListCtrlColorInfo::kTextColor, false)) {
            if (color.HasColor())
                textColor = color.GetColor();
            else
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        }
        entry.WriteString(kTextColor, std::to_wstring(textColor), false, false);
    }
}

void CAutoLoginServers::Clear()
{
    CVLightLockGuard guard(m_lock);
    ClearUnlocked();
}

void CAutoLoginServers::ClearUnlocked()
{
    m_mapIndex.clear();
    for (CRowServerCheckable* row : m_vecRows)
        delete row;
    m_vecRows.clear();
}

bool CAutoLoginServers::Add(const CRowServerCheckable& row, bool lock)
{
    std::wstring key;
    if (!GetKey(row.GetServer(), key, false))
        return false;
    if (lock)
        m_lock.Enter();
    auto found = m_mapIndex.find(key);
    if (found == m_mapIndex.end()) {
        auto* copy = new CRowServerCheckable(row);
        m_mapIndex.emplace(key, copy);
        m_vecRows.push_back(copy);
    } else {
        *found->second = row;
    }
    if (lock)
        m_lock.Leave();
    return true;
}

CRowServerCheckable* CAutoLoginServers::Find(const std::wstring& server)
{
    std::wstring key;
    if (!GetKey(server, key, true))
        return nullptr;
    CVLightLockGuard guard(m_lock);
    auto found = m_mapIndex.find(key);
    return found != m_mapIndex.end() ? found->second : nullptr;
}

bool CAutoLoginServers::SetChecked(const std::wstring& server, bool check)
{
    CRowServerCheckable* row = Find(server);
    if (!row)
        return false;
    row->SetCheck(check);
    return true;
}

void CAutoLoginServers::ClearPasswords()
{
    CVLightLockGuard guard(m_lock);
    for (CRowServerCheckable* row : m_vecRows)
        ModifyPassword(*row, COptionsGeneralLogin::GetNoPasswordValue());
}

void CAutoLoginServers::GetRows(std::vector<CRowServerCheckable*>& rows, bool checkedOnly) const
{
    rows.clear();
    CVLightLockGuard guard(m_lock);
    for (const CRowServerCheckable* row : m_vecRows) {
        if (checkedOnly && !row->IsChecked())
            continue;
        rows.push_back(new CRowServerCheckable(*row));
    }
}

std::size_t CAutoLoginServers::GetCount() const
{
    CVLightLockGuard guard(m_lock);
    return m_vecRows.size();
}

bool CAutoLoginServers::GetKey(const std::wstring& server, std::wstring& key, bool resolveHostAddress)
{
    const std::size_t at = server.find(L'@');
    if (at == std::wstring::npos || at + 1 == server.size())
        return false;
    std::wstring service = kez::win::UpperCase(std::wstring_view(server).substr(at + 1));
    if (resolveHostAddress) {
        // An address without a name is left as it is.
        std::wstring resolved = service;
        CKezDbServerBase::ResolveHostAddress(service, &resolved);
        service = kez::win::UpperCase(resolved);
    }
    key = server.substr(0, at) + L"@" + service;
    return true;
}

std::wstring CAutoLoginServers::GetPassword(const CRowServer& row)
{
    return row.GetColumn<std::wstring>(CRowServer::eColPassword);
}

bool CAutoLoginServers::ModifyPassword(CRowServer& row, const std::wstring& stored)
{
    return row.SetColumn(CRowServer::eColPassword, stored);
}

unsigned char CAutoLoginServers::GetType(const CRowServer& row)
{
    return row.GetColumn<unsigned char>(CRowServer::eColType);
}

unsigned short CAutoLoginServers::GetUserId(const CRowServer& row)
{
    return row.GetColumn<unsigned short>(CRowServer::eColUserId);
}

std::wstring CAutoLoginServers::GetUserName(const CRowServer& row)
{
    return row.GetColumn<std::wstring>(CRowServer::eColUserName);
}

bool CAutoLoginServers::GetAsSysAdmin(const CRowServer& row)
{
    return row.GetColumn<bool>(CRowServer::eColAsSysAdmin);
}

unsigned long CAutoLoginServers::GetTextColor(const CRowServer& row)
{
    CVListCtrlColor color;
    if (!row.GetColor(color, kServerColumn, CVListCtrlColorInfo::kTextColor, false))
        return 0;
    return color.GetColor();
}

void CAutoLoginServers::SetTextColor(CRowServer& row, unsigned long color)
{
    row.SetColor(CVListCtrlColor(color, true), kServerColumn, CVListCtrlColorInfo::kTextColor);
}

void CAutoLoginServers::CAccess::ForEachServer(const std::function<void(const CRowServer&)>& visit) const
{
    CVLightLockGuard guard(m_list.m_lock);
    for (const CRowServerCheckable* row : m_list.m_vecRows)
        visit(*row);
}

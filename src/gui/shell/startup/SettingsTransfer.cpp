#include "gui/shell/startup/SettingsTransfer.h"

#include "base/options/OptionsAgentsDeploy.h"
#include "base/options/OptionsGeneralDDC.h"
#include "base/options/OptionsGeneralLook.h"
#include "base/options/OptionsGeneralStartup.h"
#include "base/options/OptionsImportGeneral.h"
#include "base/options/OptionsMonitorDisplay.h"
#include "base/options/OptionsMonitorWarnings.h"
#include "base/platform/win/Kernel.h"
#include "base/platform/win/ProfileStrings.h"
#include "base/platform/win/Registry.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/ServerNames.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/RegistryUtilityCU.h"
#include "base/utilities/RegistryUtilityLM.h"
#include "gui/controls/KezDbManagerApp.h"

#include <cwctype>
#include <memory>
#include <vector>

namespace kez::shell {

namespace {

constexpr DWORD kSectionNamesBuffer = 131072;
constexpr DWORD kSectionBuffer = 16384;
constexpr wchar_t kMarker[] = L"AreSettingsTransferedFromINIAndLMForV400";

std::wstring RootKey(const wchar_t* below = L"")
{
    return GetRegistryRootKeyPath() + below;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::vector<std::wstring> SplitList(const std::vector<wchar_t>& buffer, DWORD count)
{
    std::vector<std::wstring> items;
    std::wstring item;
    for (DWORD i = 0; i < count; ++i) {
        if (buffer[i] == L'\0') {
            if (!item.empty())
                items.push_back(item);
            item.clear();
        } else {
            item += buffer[i];
        }
    }
    if (!item.empty())
        items.push_back(item);
    return items;
}

// Puts an entry into the table; the first entry of a name is kept.
void Put(TransferTable& table, const std::wstring& subKey, const std::wstring& name, const std::wstring& text)
{
    table[subKey].emplace(name, text);
}

// Loads an option set from the local machine and writes to the current user what differs
// from the built-in defaults.
template <class Options> void TransferOptionSet()
{
    Options machine(HKEY_LOCAL_MACHINE);
    machine.LockAndLoad();
    machine.SetRootKey(HKEY_CURRENT_USER);
    Options defaults(HKEY_CURRENT_USER);
    machine.LockAndWrite(&defaults);
}

void DeleteLMValues(const std::wstring& key, std::initializer_list<const wchar_t*> names)
{
    CRegistryUtilityLM lm(key);
    for (const wchar_t* name : names)
        lm.Delete(name, false, false);
}

void CopyLMValues(const std::wstring& key, std::initializer_list<const wchar_t*> names, TransferTable& table,
                  const std::wstring& target)
{
    CRegistryUtilityLM lm(key);
    for (const wchar_t* name : names) {
        const std::wstring text =
            lm.GetString(name, L"", /*reportErrors=*/false, /*reportOpenErrors=*/false, /*mustNotBeEmpty=*/false);
        if (lm.GetLastResult() == ERROR_SUCCESS)
            Put(table, target, name, text);
    }
}

} // namespace

bool BuildTransferTableFromINI(const std::wstring& profileFile, TransferTable& table, std::wstring* reason)
{
    table.clear();
    std::vector<wchar_t> names(kSectionNamesBuffer);
    const DWORD count = GetPrivateProfileSectionNamesW(names.data(), kSectionNamesBuffer, profileFile.c_str());
    const DWORD error = ::GetLastError();
    if (error == ERROR_INVALID_DATA) {
        if (reason)
            *reason = L"The settings file \"" + profileFile + L"\" is malformed and was not read.";
        return false;
    }
    for (const std::wstring& sectionName : SplitList(names, count)) {
        if (sectionName.find(L"BarState-") != std::wstring::npos || sectionName == L"ResizableState")
            continue;
        std::vector<wchar_t> lines(kSectionBuffer);
        const DWORD n =
            GetPrivateProfileSectionW(sectionName.c_str(), lines.data(), kSectionBuffer, profileFile.c_str());
        if (::GetLastError() == ERROR_INVALID_DATA) {
            // Changed under us into something malformed: take nothing of it.
            table.clear();
            if (reason)
                *reason = L"The settings file \"" + profileFile + L"\" is malformed and was not read.";
            return false;
        }
        std::map<std::wstring, std::wstring> entries;
        for (const std::wstring& line : SplitList(lines, n)) {
            const std::size_t eq = line.find(L'=');
            if (eq != std::wstring::npos)
                entries.emplace(line.substr(0, eq), line.substr(eq + 1));
        }
        if (entries.empty())
            continue;

        if (sectionName == L"Settings") {
            for (const auto& [name, text] : entries) {
                if (StartsWith(name, L"Port"))
                    Put(table, L"options\\general\\login", L"PortTCP", text);
                else if (StartsWith(name, L"LRU-NameServer"))
                    Put(table, L"settings\\general\\login\\general", name, text);
                else if (StartsWith(name, L"KezImportExe"))
                    Put(table, L"options\\import\\general", name, text);
            }
        } else if (sectionName == L"Import") {
            for (const auto& [name, text] : entries) {
                if (name == L"RootPathForLogFiles")
                    Put(table, L"options\\import\\general", L"LogBaseDir", text);
                else
                    Put(table, L"settings\\import\\general", name, text);
            }
        } else {
            std::wstring host = sectionName;
            if (host != L"localhost")
                for (wchar_t& c : host)
                    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
            for (const auto& [name, text] : entries) {
                if (StartsWith(name, L"LRU-Server") || StartsWith(name, L"LRU-User"))
                    Put(table, L"settings\\general\\login\\ns\\" + host, name, text);
                else if (StartsWith(name, L"LRU-BackupFile") || StartsWith(name, L"LRU-ImportResult"))
                    Put(table, L"settings\\import\\ns\\" + host, name, text);
            }
        }
    }
    return true;
}

void WriteTransferTable(const TransferTable& table, const std::wstring& prefix)
{
    CRegistryUtilityCU cu(prefix);
    for (const auto& [subKey, values] : table) {
        cu.SetSubKey(prefix + subKey);
        for (const auto& [name, text] : values)
            cu.WriteString(name, text, false, false);
    }
}

void TransferSettingsIfNeeded(const TransferReport& report, const std::wstring& profileFile)
{
    CRegistryUtilityCU cu(RootKey(L"\\internals"));
    if (cu.GetBool(kMarker, /*defaultValue=*/false, /*reportErrors=*/false, /*reportOpenErrors=*/false))
        return;
    cu.SetSubKey(RootKey());
    if (cu.ExistsKey()) {
        TransferSettingsFromINI(report, profileFile);
        TransferSettingsFromLM();
    }
    cu.SetSubKey(RootKey(L"\\internals"));
    cu.WriteBool(kMarker, /*value=*/true, /*reportErrors=*/false, /*reportOpenErrors=*/false);
}

void TransferSettingsFromINI(const TransferReport& report, const std::wstring& profileFile)
{
    TransferTable table;
    std::wstring reason;
    if (!BuildTransferTableFromINI(profileFile, table, &reason)) {
        if (report)
            report(reason);
        return;
    }
    if (!table.empty())
        WriteTransferTable(table, RootKey(L"\\"));
}

void TransferSettingsFromLM()
{
    TransferOptionSet<COptionsAgentsDeploy>();
    TransferOptionSet<COptionsGeneralDDC>();
    TransferOptionSet<COptionsGeneralLook>();
    DeleteLMValues(RootKey(L"\\options\\general\\startup"),
                   {L"DoAutoOpenServersAndFolders", L"DoAutoOpenServersAndFoldersOnlyIfLastOpened",
                    L"DoRememberSizeAndPosOfMainFrame", L"DoRememberSizeAndPosOfJournal",
                    L"DoRememberSizeAndPosOfTasks"});
    TransferOptionSet<COptionsGeneralStartup>();
    TransferOptionSet<COptionsImportGeneral>();
    TransferOptionSet<COptionsMonitorDisplay>();
    TransferOptionSet<COptionsMonitorWarnings>();

    // Recently used folders, per server.
    TransferTable folders;
    CRegistryUtilityLM lru(RootKey(L"\\settings\\explorer\\lru_folders"));
    std::vector<std::wstring> subKeys;
    lru.GetSubKeys(subKeys, false, false);
    for (const std::wstring& subKey : subKeys) {
        CRegistryUtilityLM entry(RootKey(L"\\settings\\explorer\\lru_folders\\") + subKey);
        const DWORD count = entry.NoOfValues(false, false);
        std::map<std::wstring, std::wstring> kept;
        for (DWORD i = 0; i < count; ++i) {
            const std::wstring name = KezUtilities::FormatNumber(static_cast<std::uint64_t>(i));
            const std::wstring text = entry.GetString(name, L"", /*reportErrors=*/false, /*reportOpenErrors=*/false,
                                                      /*mustNotBeEmpty=*/false);
            if (!text.empty())
                kept.emplace(name, text);
        }
        if (kept.empty())
            continue;
        std::wstring host;
        std::wstring server;
        if (!SplitServerAtNamingService(subKey, host, server, false))
            continue;
        std::wstring symbols;
        CKezDbManagerApp::GetStringAsCaseSymbols(server, symbols);
        std::wstring display;
        CKezDbServerBase::BuildServerDisplayName(server, host, display, true);
        const std::size_t at = display.find(L'@');
        const std::wstring ns = at == std::wstring::npos ? host : display.substr(at + 1);
        folders[server + L"_" + symbols + L"@" + ns] = std::move(kept);
    }
    WriteTransferTable(folders, RootKey(L"\\settings\\explorer\\lru_folders\\"));

    TransferTable values;
    DeleteLMValues(RootKey(L"\\settings\\explorer\\general"), {L"ShowChat", L"ShowJournal", L"ShowServersAndFolders"});
    CopyLMValues(RootKey(L"\\settings\\explorer\\general"),
                 {L"ShowUserTables", L"ShowTerminals", L"ShowMonitorServers", L"ShowActiveSessions"}, values,
                 L"settings\\explorer\\general");
    for (const wchar_t* key : {L"\\settings\\serverdiff\\general", L"\\settings\\serverdiff",
                               L"\\settings\\usertables\\general", L"\\settings\\usertables"}) {
        CRegistryUtilityLM lm(RootKey(key));
        lm.DeleteSubKey(false, false);
    }
    DeleteLMValues(RootKey(L"\\settings\\journal\\general"), {L"ShowDetails", L"ShowFilter"});
    CopyLMValues(RootKey(L"\\settings\\journal\\general"), {L"LastUsedLogFile"}, values, L"settings\\journal\\general");
    CopyLMValues(RootKey(), {L"PortUDP", L"ReceiveUDPTimeout"}, values, L"options\\terminals\\general");
    WriteTransferTable(values, RootKey(L"\\"));
}

} // namespace kez::shell

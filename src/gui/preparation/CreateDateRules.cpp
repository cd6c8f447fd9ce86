/*
 * Puts a date into one row, either the fixed date of the settings or the time of an entry in the
 * object's history. StoreDateOfRow drives the work: it reads the history over the row's server
 * connection, DateFromHistory asks SelectHistoryEntry for an index, and HistoryEntryQualifies
 * decides which entries count. A time of 0 means "no date" along the whole path, both as the
 * setting that asks for the history and as the result that leaves the row alone.
 */
#include "gui/preparation/CreateDateRules.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/kezarchive/ASearch.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/TextConversion.h"

namespace kez::preparation {

// "abc" becomes "*abc", "*abc" stays as it is and an empty text becomes "*", so a stored pattern
// is not empty and the match in HistoryEntryQualifies runs for it.
std::wstring MakeExtraInfoPattern(const std::wstring& text)
{
    if (!text.empty() && text.front() == L'*')
        return text;
    return L"*" + text;
}

bool HistoryEntryQualifies(const CVHistoryEntry& entry, std::int32_t entryKind, const std::string& patternUtf8)
{
    const std::uint32_t changes = entry.GetChanges();
    bool kindFits = false;
    switch (entryKind) {
    case SCreateDateSettings::eEntryAny:
        kindFits = true;
        break;
    case SCreateDateSettings::eEntryCreate:
        // The kind bits are compared as one value, because external copy (0x70000000) contains the
        // bits of create and of import. Testing single bits would count an external copy as all
        // three.
        kindFits = (changes & kHistoryKindMask) == kHistoryKindCreate;
        break;
    case SCreateDateSettings::eEntryImport:
        kindFits = (changes & kHistoryKindMask) == kHistoryKindImport;
        break;
    case SCreateDateSettings::eEntryExternalCopy:
        kindFits = (changes & kHistoryKindMask) == kHistoryKindExternalCopy;
        break;
    case SCreateDateSettings::eEntryDataChange:
        // Needs the data bit with no kind bit set: 0x200 fits, while 0x10000200, a create entry
        // that also changed data, does not.
        kindFits = (changes & (kHistoryKindMask | kHistoryDataChange)) == kHistoryDataChange;
        break;
    default:
        break;
    }
    if (!kindFits)
        return false;
    return patternUtf8.empty() || CASearch::findPattern(entry.GetExtraInfo(), patternUtf8.c_str());
}

std::optional<std::size_t> SelectHistoryEntry(const std::vector<CVHistoryEntry>& history,
                                              const SCreateDateSettings& settings)
{
    if (history.empty())
        return std::nullopt;
    const std::size_t last = history.size() - 1;
    // Auto looks at neither the entry kind nor the pattern.
    if (settings.historySelection == SCreateDateSettings::eHistoryAuto)
        return settings.dateKind == SCreateDateSettings::eDateKindCreated ? 0 : last;
    // Also catches the -1 that a list without a selection stores.
    if (settings.historySelection < SCreateDateSettings::eHistoryOldest ||
        settings.historySelection > SCreateDateSettings::eHistoryAfterNewest)
        return std::nullopt;

    const std::string pattern = kez::utils::ToUtf8(settings.extraInfoPattern);
    std::optional<std::size_t> first;
    std::optional<std::size_t> newest;
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (!HistoryEntryQualifies(history[i], settings.entryKind, pattern))
            continue;
        if (!first)
            first = i;
        newest = i;
    }
    if (!first)
        return std::nullopt;

    // With five entries and matches at 1 and 3, "before oldest" gives 0, "after oldest" and
    // "before newest" give 2, and "after newest" gives 4. The neighbour itself need not qualify.
    switch (settings.historySelection) {
    case SCreateDateSettings::eHistoryOldest:
        return *first;
    case SCreateDateSettings::eHistoryNewest:
        return *newest;
    case SCreateDateSettings::eHistoryBeforeOldest:
        return *first == 0 ? 0 : *first - 1;
    case SCreateDateSettings::eHistoryAfterOldest:
        return *first == last ? last : *first + 1;
    case SCreateDateSettings::eHistoryBeforeNewest:
        if (*newest == 0)
            return std::nullopt;
        return *newest - 1;
    case SCreateDateSettings::eHistoryAfterNewest:
        return *newest == last ? last : *newest + 1;
    default:
        return std::nullopt;
    }
}

std::int64_t DateFromHistory(const std::vector<CVHistoryEntry>& history, const SCreateDateSettings& settings)
{
    const std::optional<std::size_t> index = SelectHistoryEntry(history, settings);
    return index ? history[*index].GetTime() : 0;
}

bool StoreDateOfRow(CRowFiles& row, const SCreateDateSettings& settings)
{
    const unsigned short serverId = row.GetServerIndex();
    if (serverId < 1 || serverId > 254)
        return false;
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    CKezDbServer* server = servers ? servers->GetServer(serverId) : nullptr;
    if (!server)
        return false;

    std::int64_t date = settings.date;
    if (date == 0) {
        CVDBFile file(server);
        const CUUID uuid = row.GetUUID();
        // Open reports success with 0, GetHistory with a value other than 0.
        if (file.Open(uuid, CVDBFile::eOpenRead, -1, nullptr, 0) != 0)
            return false;
        std::vector<CVHistoryEntry> history;
        const bool read = file.GetHistory(history) != 0;
        // Closed before the result is looked at, so that a failed read leaves no open file either.
        file.Close();
        if (!read)
            return false;
        date = DateFromHistory(history, settings);
        if (date == 0)
            return true;
    }
    if (settings.dateKind == SCreateDateSettings::eDateKindCreated)
        row.SetOrAddDateCreated(CTimeVQZA(date));
    else if (settings.dateKind == SCreateDateSettings::eDateKindModified)
        row.SetOrAddDateModified(CTimeVQZA(date));
    return true;
}

} // namespace kez::preparation

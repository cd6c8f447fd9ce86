/*
 * Maps the numeric codes of check results to texts, colours, counters and fixabilities, and builds
 * the longer texts shown for them. FixabilityOf derives a row's fixability from its kind;
 * FixableText, FixableColor and ObjectDetailsText then work on that value. The functions keep no
 * state and answer unknown codes with a fallback. The two texters at the end make the same texts
 * available to list columns.
 */
#include "gui/monitor/checkserver/CheckResultTexts.h"

#include "gui/platform/ui/GdiDefs.h"

#include <algorithm>

namespace kez::checkserver {

const wchar_t* KindOfCheckText(int kind)
{
    // Several kinds share a text, so a kind can't be found again from what a cell shows. The kinds
    // grouped here as file integrity must match the group in CounterOfKind, or the counts line and
    // the rows disagree.
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
        return L"File integrity";
    case 4:
        return L"Folder link";
    case 5:
        return L"File link";
    case 6:
        return L"Reference";
    case 7:
        return L"Folder (1)";
    case 8:
        return L"Folder (2)";
    case 9:
        return L"Folder link missing in file";
    case 10:
        return L"Tavik table";
    default:
        return L"???";
    }
}

const wchar_t* FixableText(int fixable)
{
    switch (fixable) {
    case eFixAutomatically:
        return L"Automatically";
    case eFixManuallyOnly:
        return L"Manually only";
    case eFixCurrentlyNot:
        return L"Currently not";
    case eFixCorrupt:
        return L"Corrupt";
    case eFixDeleteOnly:
        return L"Delete only";
    default:
        return L"Unknown";
    }
}

COLORREF FixableColor(int fixable)
{
    switch (fixable) {
    case eFixAutomatically:
        return RGB(255, 255, 191);
    case eFixManuallyOnly:
        return RGB(200, 200, 255);
    // Three fixabilities share the red background, so only the cell's text tells them apart.
    case eFixCurrentlyNot:
    case eFixCorrupt:
    case eFixDeleteOnly:
        return RGB(255, 200, 200);
    default:
        return RGB(172, 174, 175);
    }
}

int CounterOfKind(int kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
        return eCounterFileIntegrity;
    case 4:
        return eCounterFolderLink;
    case 5:
        return eCounterFileLink;
    case 6:
        return eCounterReference;
    // Kinds 7, 8 and 9 have different texts in KindOfCheckText but add to one folder counter.
    case 7:
    case 8:
    case 9:
        return eCounterFolder;
    case 10:
        return eCounterTavikTable;
    default:
        // Not an index: a caller has to test for a negative result before it uses the value on the
        // counters.
        return -1;
    }
}

std::wstring ErrorCountsText(const ErrorCounters& counters)
{
    // The position in this array is the counter's number, so the names must stay in the order of
    // ECounter. A new counter needs its name here, as a missing initializer would leave a null
    // pointer.
    static constexpr std::array<const wchar_t*, eCounterCount> kNames = {
        L"File integrity error(s) ", L"Folder link error(s) ", L"File link error(s) ",
        L"Reference error(s) ",      L"Folder error(s) ",      L"Tavik table error(s) ",
    };
    std::wstring text;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (i > 0)
            text += L" : ";
        text += kNames[i] + std::to_wstring(counters[i]);
    }
    return text;
}

int FixabilityOf(int kind, const CVDBConstants::DBERROR::Detail& detail, bool feature7)
{
    // These kinds have a fixed answer, whatever the error code or the server's feature. Kinds 4,
    // 5, 6 and 10 fall through to the tests below, as does any number that isn't listed.
    switch (kind) {
    case 1:
    case 3:
    case 8:
    case 9:
    case 12:
        return eFixAutomatically;
    case 2:
        return eFixManuallyOnly;
    case 7:
        return eFixCurrentlyNot;
    case 11:
        return eFixCorrupt;
    default:
        break;
    }
    // With the feature the remaining kinds are repaired automatically; without it just the one
    // folder link error below is, and everything else ends as currently not fixable.
    if (feature7)
        return eFixAutomatically;
    // A folder link whose folder entry lacks only the name is rewritten without the feature.
    if (kind == 4 && detail == CVDBConstants::DBERROR::Detail(64, 1, 142, 35))
        return eFixAutomatically;
    return eFixCurrentlyNot;
}

std::wstring FixEntriesMenuText(long toFix, long toRefix)
{
    if (toFix == 0 && toRefix == 0)
        return {};
    std::wstring text;
    if (toFix != 0)
        text += L"Fix " + std::to_wstring(toFix);
    if (toFix != 0 && toRefix != 0)
        text += L" / ";
    if (toRefix != 0)
        text += L"Refix " + std::to_wstring(toRefix);
    // The plural follows the sum of both numbers: 1 and 0 give "Fix 1 entry", 1 and 1 give "Fix 1
    // / Refix 1 entries", 0 and 3 give "Refix 3 entries".
    text += toFix + toRefix > 1 ? L" entries" : L" entry";
    return text;
}

std::wstring ObjectDetailsText(const SObjectDetails& d)
{
    std::wstring text = L"Details for selected object:\n\n";
    text += L"Name:\t\t" + d.name + L"\n";
    text += L"Error type:\t" + d.kindText + L"\n";
    text += L"Check error string:\t" + d.errorText + L"\n";
    text += L"Check error code:\t" + d.errorCode + L"\n";
    // The part after the four common lines depends on the fixability; a value outside the
    // enumeration adds nothing, and the text ends after the error code.
    switch (d.fixable) {
    case eFixManuallyOnly:
        text += L"Fixable:\t\tManually only\n";
        if (d.kind == 2 || d.kind == 12)
            text += L"Note:\t\tThis issue can be fixed the following way:\n"
                    L"\t\tJust open the object in Kez Zorvan and save it.";
        break;
    case eFixCurrentlyNot:
        text += L"Fixable:\t\tCurrently not\n"
                L"Note:\t\tThis issue is not yet known to Talmo.\n"
                L"\t\tHelp us improving the 'Check server utility' by reporting this issue to Talmo the following "
                L"way:\n"
                L"\t\tCopy the content of this info-field and report a case to us with this content.";
        break;
    case eFixCorrupt:
        text += L"Fixable:\t\tCorrupt\nNote:\t\tThis issue can not be fixed.\n\t\tThe file is corrupt.";
        break;
    case eFixDeleteOnly:
        text += L"Fixable:\t\tDelete only\nNote:\t\tThis issue can not be fixed.\n\t\tThe entry can only be deleted.";
        break;
    case eFixAutomatically:
        // The fixed flag counts only once a repair was tried; an untried row reads "Not yet
        // fixed!" whatever that flag holds. The repair's own error code and text are shown only
        // for a failed try.
        if (!d.tried) {
            text += L"Fixable:\t\tAutomatically\nStatus:\t\tNot yet fixed!";
        } else if (d.fixed) {
            text += L"Status:\t\tAlready fixed!";
        } else {
            text += L"Status:\t\tFix failed!\nFix error code:\t" + d.fixErrorCode + L"\nFix error string:\t" +
                    d.fixErrorText + L"\n";
            if (d.kind == 1)
                text += L"Hint:\t\tYou should delete this not restorable item from the database by double clicking "
                        L"it and choosing 'Remove file' in the opened dialog.\n";
        }
        break;
    default:
        break;
    }
    return text;
}

int TabStopsForWidth(int pixels)
{
    // Rounds up to whole stops: 64 pixels give 1, 65 give 2, and 0 gives 0.
    return (pixels + 63) / 64;
}

std::wstring TavikDetailsText(const std::vector<STavikDetailsEntry>& entries)
{
    // Entries without a value count here too, so the column of values stays in place whichever
    // rows are selected.
    int most = 0;
    for (const STavikDetailsEntry& entry : entries)
        most = std::max(most, entry.tabStops);
    std::wstring text = L"Details for tavik integrity error:\n\n";
    for (const STavikDetailsEntry& entry : entries) {
        if (!entry.hasValue)
            continue;
        text += entry.title + L":";
        bool first = true;
        std::size_t start = 0;
        // The bound includes the size, so an empty value or one that ends in a comma takes one
        // more turn that finds no item; start then passes the size and the loop ends.
        while (start <= entry.value.size()) {
            const std::size_t comma = std::min(entry.value.find(L',', start), entry.value.size());
            // Empty items are skipped: "a,,b" gives two lines.
            if (comma > start) {
                // The first item shares its line with the title, which already covers some stops.
                // With most = 3, a title of 1 stop is followed by 3 tabs and a title of 3 stops by
                // 1, while further items have no title and take 3.
                const int tabs = first ? most - entry.tabStops + 1 : most;
                text.append(static_cast<std::size_t>(std::max(tabs, 0)), L'\t');
                text.append(entry.value, start, comma - start);
                text += L"\n";
                first = false;
            }
            start = comma + 1;
        }
    }
    return text;
}

} // namespace kez::checkserver

std::wstring& ADTexterDataTypeOfCheck::GetText(std::wstring& out, const int& kind) const
{
    out = kez::checkserver::KindOfCheckText(kind);
    return out;
}

std::wstring& ADTexterDataFixable::GetText(std::wstring& out, const int& fixable) const
{
    out = kez::checkserver::FixableText(fixable);
    return out;
}

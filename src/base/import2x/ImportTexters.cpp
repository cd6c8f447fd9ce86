/*
 * Turns the import's code columns into list text by passing each value to the matching function of
 * ImportTexts; only the Tavik log levels have their table here.
 */
#include "base/import2x/ImportTexters.h"

#include "base/import2x/ImportTexts.h"

#include <iterator>

std::wstring& ADTexterDataImportFileType::GetText(std::wstring& out, const unsigned char& type) const
{
    out = GetImportFileTypeText(type);
    return out;
}

std::wstring& ADTexterDataImportSpecial::GetText(std::wstring& out, const unsigned char& special) const
{
    out = GetImportSpecialText(special);
    return out;
}

std::wstring& ADTexterDataImportPriority::GetText(std::wstring& out, const unsigned char& priority) const
{
    out = GetImportPriorityText(priority);
    return out;
}

std::wstring& ADTexterDataImportDuration::GetText(std::wstring& out, const unsigned long& milliseconds) const
{
    out = GetImportDurationText(milliseconds);
    return out;
}

std::wstring& ADTexterUShortLogLevel::GetText(std::wstring& out, const unsigned short& level) const
{
    // The level is the index, so the order of the names matters; 3 gives "Error", and 4 is past
    // the end and gives "Unknown".
    static const wchar_t* const kLevels[] = {L"Debug", L"Info", L"Warning", L"Error"};
    out = level < std::size(kLevels) ? kLevels[level] : L"Unknown";
    return out;
}

#include "base/import2x/ImportTexters.h"

#include "base/import2x/ImportTexts.h"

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

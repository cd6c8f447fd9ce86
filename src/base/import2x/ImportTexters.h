#pragma once

// The list texts of the import's code columns: ADTexter<unsigned char, ...> over the file
// type, size class and priority codes, ADTexter<unsigned long, ...> over a duration in
// milliseconds. A holder of another type gives an empty text (ADTexter).

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"

#include <string>

struct ADTexterDataImportFileType
{
    std::wstring& GetText(std::wstring& out, const unsigned char& type) const;
};

struct ADTexterDataImportSpecial
{
    std::wstring& GetText(std::wstring& out, const unsigned char& special) const;
};

struct ADTexterDataImportPriority
{
    std::wstring& GetText(std::wstring& out, const unsigned char& priority) const;
};

// Seconds with three decimals in the user's number format.
struct ADTexterDataImportDuration
{
    std::wstring& GetText(std::wstring& out, const unsigned long& milliseconds) const;
};

using ADTexterImportFileType = ADTexter<unsigned char, ADTexterDataImportFileType>;
using ADTexterImportSpecial = ADTexter<unsigned char, ADTexterDataImportSpecial>;
using ADTexterImportPriority = ADTexter<unsigned char, ADTexterDataImportPriority>;
using ADTexterImportDuration = ADTexter<unsigned long, ADTexterDataImportDuration>;

#pragma once

// The list texts of the import's code columns: ADTexter<unsigned char, ...> over the file
// type, size class and priority codes, ADTexter<unsigned long, ...> over a duration in
// milliseconds, ADTexter<unsigned short, ...> over a Tavik log level. A holder of another type gives an empty text
// (ADTexter).

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADUShort.h"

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

// The Tavik importer's log levels: 0 "Debug", 1 "Info", 2 "Warning", 3 "Error", any other
// "Unknown".
struct ADTexterUShortLogLevel
{
    std::wstring& GetText(std::wstring& out, const unsigned short& level) const;
};

using ADTexterImportFileType = ADTexter<unsigned char, ADTexterDataImportFileType>;
using ADTexterImportSpecial = ADTexter<unsigned char, ADTexterDataImportSpecial>;
using ADTexterImportPriority = ADTexter<unsigned char, ADTexterDataImportPriority>;
using ADTexterImportDuration = ADTexter<unsigned long, ADTexterDataImportDuration>;

#pragma once

// The archive's own type and owner names of a file row that stands for an object inside an
// archive (columns 27 and 28): an archive's type and user ids mean nothing on a server.

#include <string>

class CRowFiles;

// The text of column 27; "N/A" when the row lacks the column or its value is null.
std::wstring GetArchiveTypeNameText(const CRowFiles& row);
// Assigns column 27, adding it when missing; whether the row holds the column afterwards.
bool SetArchiveTypeNameText(CRowFiles& row, const std::wstring& text);
// The text of column 28; "N/A" when the row lacks the column or its value is null.
std::wstring GetArchiveOwnerText(const CRowFiles& row);
// Assigns column 28, adding it when missing.
void SetArchiveOwnerText(CRowFiles& row, const std::wstring& text);

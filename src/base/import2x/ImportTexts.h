#pragma once

// The texts of the import's codes as the lists and the logs show them: file types, size
// classes, engine priorities, durations, and the texts of the analysis and import results
// for the Processed and Corrupt lists.

#include "base/import2x/ImportRecords.h"

#include <cstdint>
#include <string>

// "Image" ... "Folder", "N/A" for 255; any other code gives an empty text and is reported
// as an invalid case value.
std::wstring GetImportFileTypeText(std::uint8_t type);
// "Small file" ... "Big font" for 1 to 6; any other code as above.
std::wstring GetImportSpecialText(std::uint8_t special);
// "Below normal", "Normal", "Above normal", "High", "Realtime" for 0, 1, 2, 5, 9; any other
// code (255 too) as above.
std::wstring GetImportPriorityText(std::uint8_t priority);

// The size class of a file an engine thread reports, from the flags the load balancer set
// on the thread: big, else medium, else small; the font classes with the font flag.
EImportSpecial GetImportSpecial(bool bigFile, bool mediumFile, bool font);

// Milliseconds as seconds with three decimals in the user's number format.
std::wstring GetImportDurationText(std::uint64_t milliseconds);

// Every analysis result but 0 and 1 is a failure, negative ones too.
inline bool IsFailedAnalysis(std::int32_t result)
{
    return static_cast<std::uint32_t>(result) > 1;
}

inline constexpr wchar_t g_szImportFinishedSuccessfully[] = L"Import finished successfully!";
inline constexpr wchar_t g_szImportFinishedWithError[] = L"Import finished with an error!";
// The Corrupt row of each missing reference of an analysis that ended with 1.
inline constexpr wchar_t g_szAnalysisReferenceNotFound[] = L"Analysis: This referenced file could NOT be found!";

// The Processed text of an analysis result; empty for 98, 99 and results without one.
std::wstring GetAnalysisProcessedText(std::int32_t result);
// The Corrupt text of an analysis result (for 1 the summary row); empty for 0 and results
// without one.
std::wstring GetAnalysisCorruptText(std::int32_t result);
// The Processed text of an import result.
std::wstring GetImportProcessedText(std::int32_t result);
// The Corrupt text of an import result, 97 with the engine's code; empty for 0 and results
// without one.
std::wstring GetImportCorruptText(std::int32_t result, std::int32_t receivedErrorCode);

// The name of an engine's log-in refusal (500 to 513); empty for any other code.
std::wstring GetImportConnectRefusalName(std::int32_t code);

/*
 * Maps the import's numeric codes to the texts of the lists and logs, and works out a file's size
 * class. The functions keep no state and fall into two groups for codes they don't know. File
 * type, size class and priority report such a code through InvalidCode and return an empty text.
 * The result and refusal functions return an empty text without a report, since a result without a
 * text is a normal case there.
 */
#include "base/import2x/ImportTexts.h"

#include "base/import2x/ImportEngineWire.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/KezDebug.h"

#include <iterator>
#include <string>

namespace {

// Reports the code with its number and gives the empty text that the caller returns, so that a bad
// code shows as an empty cell.
std::wstring InvalidCode(const wchar_t* what, int code)
{
    const std::wstring message = std::wstring(what) + L" " + std::to_wstring(code) + L" has no text.";
    KEZ_REPORT_ERROR(KezDebug::eInvalidCaseValue, message.c_str(), false);
    return {};
}

} // namespace

// Takes the plain byte, not the enum, because the lists hold the codes as unsigned char and can
// pass values outside the enum.
std::wstring GetImportFileTypeText(std::uint8_t type)
{
    switch (type) {
    case eImportFileTypeImage:
        return L"Image";
    case eImportFileTypeMaterial:
        return L"Material";
    case eImportFileTypeFont:
        return L"Font";
    case eImportFileTypeGeometry:
        return L"Geometry";
    case eImportFileTypeScene:
        return L"Scene";
    case eImportFileTypeArchive:
        return L"Archive";
    case eImportFileTypeUnknown:
        return L"Unknown";
    case eImportFileTypeFolder:
        return L"Folder";
    case eImportFileTypeNone:
        return L"N/A";
    default:
        return InvalidCode(L"The file type", type);
    }
}

std::wstring GetImportSpecialText(std::uint8_t special)
{
    switch (special) {
    case eImportSpecialSmallFile:
        return L"Small file";
    case eImportSpecialMediumFile:
        return L"Medium file";
    case eImportSpecialBigFile:
        return L"Big file";
    case eImportSpecialSmallFont:
        return L"Small font";
    case eImportSpecialMediumFont:
        return L"Medium font";
    case eImportSpecialBigFont:
        return L"Big font";
    // eImportSpecialNone (255) ends here too, so a row without a size class has to hold null
    // instead of 255.
    default:
        return InvalidCode(L"The size class", special);
    }
}

std::wstring GetImportPriorityText(std::uint8_t priority)
{
    switch (priority) {
    case eImportPriorityBelowNormal:
        return L"Below normal";
    case eImportPriorityNormal:
        return L"Normal";
    case eImportPriorityAboveNormal:
        return L"Above normal";
    case eImportPriorityHigh:
        return L"High";
    case eImportPriorityRealtime:
        return L"Realtime";
    default:
        return InvalidCode(L"The priority", priority);
    }
}

EImportSpecial GetImportSpecial(bool bigFile, bool mediumFile, bool font)
{
    // Big wins when both flags are set.
    int special = bigFile ? eImportSpecialBigFile : mediumFile ? eImportSpecialMediumFile : eImportSpecialSmallFile;
    // Relies on the font classes following the file classes in the same order: a big font is 3 +
    // (4 - 1) = 6.
    if (font)
        special += eImportSpecialSmallFont - eImportSpecialSmallFile;
    return static_cast<EImportSpecial>(special);
}

std::wstring GetImportDurationText(std::uint64_t milliseconds)
{
    // 1234 milliseconds become 1.234; the division is done in double so the fraction is kept.
    return KezUtilities::FormatNumber(static_cast<double>(milliseconds) / 1000.0, 3);
}

std::wstring GetAnalysisProcessedText(std::int32_t result)
{
    switch (result) {
    case g_iAnalysisOk:
        return L"Analysis finished sucessfully!";
    case g_iAnalysisReferencesMissing:
        return L"Analysis finished with warnings!";
    // Only these two failures have a text here; engine failures such as 98 and 99 get an empty one
    // and appear through GetAnalysisCorruptText.
    case g_iAnalysisNotAnalysed:
    case g_iAnalysisInvalidName:
        return L"Analysis finished with an error!";
    default:
        return {};
    }
}

// Analysis and import share numbers with different meanings, so a result must go to the function
// of its own phase: 98 reads "Analysis: ..." here and "Import: ..." in GetImportCorruptText.
std::wstring GetAnalysisCorruptText(std::int32_t result)
{
    switch (result) {
    case g_iAnalysisReferencesMissing:
        return L"Analysis: At least one file referenced could NOT be found!";
    case g_iAnalysisNotAnalysed:
        return L"Analysis: File could not be opened!";
    case g_iAnalysisInvalidName:
        return L"Analysis: Invalid 2.x file- or foldername!";
    case g_iResultEngineGone:
        return L"Analysis: Engine terminated unexpectedly! (crashed or killed!)";
    case g_iResultTimedOut:
        return L"Analysis: Timed out!";
    default:
        return {};
    }
}

std::wstring GetImportProcessedText(std::int32_t result)
{
    // Every result but 0 counts as an error, 1 included, unlike in the analysis, where 1 is a
    // warning.
    return result == 0 ? g_szImportFinishedSuccessfully : g_szImportFinishedWithError;
}

// The second argument matters only for the result 97, where the text shows the engine's raw code;
// for other results it is ignored.
std::wstring GetImportCorruptText(std::int32_t result, std::int32_t receivedErrorCode)
{
    switch (result) {
    case -99:
        return L"Import: Unknown exception!";
    case -26:
        return L"Import: A referenced file is missing!";
    case -25:
        return L"Import: Cannot open database file for writing.";
    case -24:
        return L"Import: Invalid token found!";
    case -23:
        return L"Import: End of file (EOF) reached!";
    case -22:
        return L"Import: Wrong plugin parameter type found!";
    case -21:
        return L"Import: Wrong plugin parameter found!";
    case -20:
        return L"Import: UUID is NULL!";
    case -19:
        return L"Import: Root container could not be created!";
    case -17:
        return L"Import: Unknown filetype!";
    case -16:
        return L"Import: Database is not available!";
    case -15:
        return L"Import: Empty filename!";
    case -14:
        return L"Import: Circular reference found!";
    case -13:
        return L"Import: Invalid geometry data found!";
    case -12:
        return L"Import: Invalid filename!";
    case -11:
        return L"Import: File could not be opened!";
    case -10:
        return L"Import: Out of memory!";
    case g_iImportUnreadableAnswer:
        return L"Import: Unknown exception! (unexcpected receive string!)";
    case g_iImportUnknownCode:
        return L"Import: Unknown error! (received ErrorCode = " + std::to_wstring(receivedErrorCode) + L"!)";
    case g_iResultEngineGone:
        return L"Import: Engine terminated unexpectedly! (crashed or killed!)";
    case g_iResultTimedOut:
        return L"Import: Timed out!";
    // Reached for 0 and for numbers without a case, such as -18.
    default:
        return {};
    }
}

std::wstring GetImportConnectRefusalName(std::int32_t code)
{
    // The position is the code minus kConnectRefusalFirst, so a name may only be added or moved
    // together with the codes.
    static const wchar_t* const s_apszNames[] = {
        L"OpenSession_ServerIsInvalid",
        L"OpenSession_ExistingSessionCouldNotOpenServer",
        L"OpenSession_ExistingSessionCouldNotOpenServerException",
        L"OpenSession_SessionCouldNotBeNewed",
        L"OpenSession_SessionCouldNotBeNewedException",
        L"OpenSession_UnknownException",
        L"Connect_SessionIsNULL",
        L"Connect_NameIsNULL",
        L"Connect_LoginFailed",
        L"Connect_LoginFailedException",
        L"Connect_UserCouldNOTBeNewed",
        L"Connect_SessionIsInvalid",
        L"Connect_CreateRootFailed",
        L"Connect_SetRootFailed",
    };
    // Stops the build when names and code range differ in length, which would otherwise let a
    // valid code read past the table.
    static_assert(std::size(s_apszNames) ==
                  kez::import2x::kConnectRefusalLast - kez::import2x::kConnectRefusalFirst + 1);
    // Checked before the subtraction, so negative and too large codes never become an index. With
    // the first code 500, the code 508 gives position 8, "Connect_LoginFailed".
    if (code < kez::import2x::kConnectRefusalFirst || code > kez::import2x::kConnectRefusalLast)
        return {};
    return s_apszNames[code - kez::import2x::kConnectRefusalFirst];
}

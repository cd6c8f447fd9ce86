#pragma once

#include <cstdint>

// Codes of the add-on model: templates, their entries and the results of the add-on calls.
namespace NVQZAddons {

// Result of every add-on call; 1 is success.
enum EVErrorCode : std::int32_t
{
    eErrorUnknown = 0,
    eErrorSuccess = 1,
    eErrorInvalidParam = 2,
    eErrorDBError = 4,
    eErrorServerNoSession = 5,
    eErrorServerUnhandledException = 6,
    eErrorServerSessionInvalid = 7,
    eErrorUnsupportedServerVersion = 8,
    eErrorSystemIDNotFound = 9,
    eErrorNotFound = 10,
    eErrorExists = 11,
    eErrorInvalidTemplateID = 12,
    eErrorInvalidGroupName = 13,
    eErrorInvalidTemplateName = 14,
    eErrorTemplateDataInvalid = 15,
    eErrorEmptyData = 16,
    eErrorCantDeleteTemplateHasAssignedSystemObjects = 17,
    eErrorInvalidXML = 18,
    eErrorXMLInvalidVersion = 19,
    eErrorXMLIncompatibleReadVersion = 20,
    eErrorXMLIncompatibleWriteVersion = 21,
    eErrorNotSupported = 22,
    eErrorInvalidEntryID = 23,
    eErrorSearchAttributesAllreadyFilled = 24,
    eErrorNoSearchValues = 25,
    eErrorAddonExportNotAllowed = 26,
    eErrorXMLDataEmpty = 29,
    eErrorXMLInvalid = 30,
    eErrorXMLCreationFailed = 31,
    eErrorRQLUnexpectedResult = 32,
    eErrorRQLInvalidResult = 33,
    eErrorRQLQuoteReplaceFailed = 34,
    eErrorCantGenerateNewTemplateID = 35,
    eErrorCriticalEnginePointerInvalid = 36,
    eErrorConvertingFromTemplate = 37,
    eErrorRQLRowDeleted = 38,
    eErrorXXX = 32000,
};

// Life cycle of a template; only published templates are offered for assignment.
enum EVStage : std::int16_t
{
    eStageRetired = -1,
    eStageDraft = 0,
    eStageImported = 1,
    eStageCopied = 2,
    eStageFromArchive = 3,
    eStagePublished = 99,
};

enum EVTemplateType : std::int16_t
{
    eTemplateTypeUserDefined = 0,
    eTemplateTypeSystem = 1,
    eTemplateTypeKez = 2,
};

// Value type of an entry. Values outside this list are kept as they are: a template written by a
// newer console may carry them.
enum EVDataType : std::int32_t
{
    eDataTypeUnknown = 0,
    eDataTypeString = 12,
    eDataTypeUUID = 13,
    eDataTypeDate = 14,
    eDataTypeNumber = 15,
    eDataTypeXML = 51,
};

enum EVDataEntryType : std::int32_t
{
    eDataEntryTypeNormal = 0,
    eDataEntryTypeList = 1,
    eDataEntryTypeInvalid = 99,
};

// Where the proposals of an entry come from.
enum EVEntrySource : std::int32_t
{
    eEntrySourceManual = 0,
    eEntrySourceAllUsers = 1,
};

// What an entry's default text stands for; told from the text itself (see CVQZAddonTokens).
enum EVDefault : std::int32_t
{
    eDefaultNone = 0,
    eDefaultValue = 1,
    eDefaultCurrentUser = 2,
    eDefaultCurrentDateTime = 3,
};

// The short English text of a result code: empty for success, "Not handled yet" for a code that
// has no text of its own.
const char* GetErrorCodeText(EVErrorCode code) noexcept;

} // namespace NVQZAddons

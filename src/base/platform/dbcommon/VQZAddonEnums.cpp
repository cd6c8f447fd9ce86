/*
 * Maps each result code to a fixed diagnostic text through a single switch. The prefix gives the
 * group: General for 0 and 2, Server for 4 to 8, Specific for 9 to 26, and Internal for 29 to 38
 * and 32000. Behind it stands the enumerator's name without "eError", in the same spelling.
 */
#include "base/platform/dbcommon/VQZAddonEnums.h"

namespace NVQZAddons {

// Returns pointers to string literals: they stay valid for the whole run, must not be freed, and
// are never null.
const char* GetErrorCodeText(EVErrorCode code) noexcept
{
    // There is no default label, so a compiler that checks switches over enums can report an
    // enumerator added without a text.
    switch (code) {
    case eErrorSuccess:
        // Success is the one code with an empty text, so a caller can append the result to a
        // message without testing for it.
        return "";
    case eErrorUnknown:
        return "General: Unknown";
    case eErrorInvalidParam:
        return "General: InvalidParam";
    case eErrorDBError:
        return "Server: DBError";
    case eErrorServerNoSession:
        return "Server: ServerNoSession";
    case eErrorServerUnhandledException:
        return "Server: ServerUnhandledException";
    case eErrorServerSessionInvalid:
        return "Server: ServerSessionInvalid";
    case eErrorUnsupportedServerVersion:
        return "Server: UnsupportedServerVersion";
    case eErrorSystemIDNotFound:
        return "Specific: SystemIDNotFound";
    case eErrorNotFound:
        return "Specific: NotFound";
    case eErrorExists:
        return "Specific: Exists";
    case eErrorInvalidTemplateID:
        return "Specific: InvalidTemplateID";
    case eErrorInvalidGroupName:
        return "Specific: InvalidGroupName";
    case eErrorInvalidTemplateName:
        return "Specific: InvalidTemplateName";
    case eErrorTemplateDataInvalid:
        return "Specific: TemplateDataInvalid";
    case eErrorEmptyData:
        return "Specific: EmptyData";
    case eErrorCantDeleteTemplateHasAssignedSystemObjects:
        return "Specific: CantDeleteTemplateHasAssignedSystemObjects";
    case eErrorInvalidXML:
        return "Specific: InvalidXML";
    case eErrorXMLInvalidVersion:
        return "Specific: XMLInvalidVersion";
    case eErrorXMLIncompatibleReadVersion:
        return "Specific: XMLIncompatibleReadVersion";
    case eErrorXMLIncompatibleWriteVersion:
        return "Specific: XMLIncompatibleWriteVersion";
    case eErrorNotSupported:
        return "Specific: NotSupported";
    case eErrorInvalidEntryID:
        return "Specific: InvalidEntryID";
    case eErrorSearchAttributesAllreadyFilled:
        return "Specific: SearchAttributesAllreadyFilled";
    case eErrorNoSearchValues:
        return "Specific: NoSearchValues";
    case eErrorAddonExportNotAllowed:
        return "Specific: AddonExportNotAllowed";
    case eErrorXMLDataEmpty:
        return "Internal: XMLDataEmpty";
    case eErrorXMLInvalid:
        return "Internal: XMLInvalid";
    case eErrorXMLCreationFailed:
        return "Internal: XMLCreationFailed";
    case eErrorRQLUnexpectedResult:
        return "Internal: RQLUnexpectedResult";
    case eErrorRQLInvalidResult:
        return "Internal: RQLInvalidResult";
    case eErrorRQLQuoteReplaceFailed:
        return "Internal: RQLQuoteReplaceFailed";
    case eErrorCantGenerateNewTemplateID:
        return "Internal: CantGenerateNewTemplateID";
    case eErrorCriticalEnginePointerInvalid:
        return "Internal: CriticalEnginePointerInvalid";
    case eErrorConvertingFromTemplate:
        return "Internal: ConvertingFromTemplate";
    case eErrorRQLRowDeleted:
        return "Internal: RQLRowDeleted";
    case eErrorXXX:
        return "Internal: XXX";
    }
    // Reached by numbers without an enumerator, such as 3, 27 or 28, which a cast from a plain
    // integer can produce.
    return "Not handled yet";
}

} // namespace NVQZAddons

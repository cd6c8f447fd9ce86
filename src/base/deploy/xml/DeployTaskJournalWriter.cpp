/*
 * Builds a journal document in memory with pugixml and prints it as wide text. WriteEntry runs the
 * steps in their needed order: the envelope, the journal type, the summary, then the lists, which
 * live inside "FinishedData". Each step after the envelope finds the application node again
 * through the reader's GetFirstKezApplicationNode, so steps share only the document. The two
 * sorted tables turn error codes and object types into text for the file entries.
 */
#include "base/deploy/xml/DeployTaskJournalWriter.h"

#include "base/deploy/xml/DeployTaskJournalReader.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace {

// A row of either table below. The texts are string literals, so a pointer to one stays valid for
// the whole run.
struct SCodeText
{
    std::int32_t code;
    const wchar_t* text;
};

// By code, ascending.
constexpr SCodeText kDbErrorTexts[] = {
    {-32767, L"file is not open or not opened correctly (read/write)"},
    {-32766, L"invalid position"},
    {-32765, L"invalid argument to function."},
    {-32764, L"illegal file-type discovered during file-create"},
    {-32763, L"read of unexpected end-token"},
    {-32762, L"unexpected end-of-unit reached"},
    {-32761, L"server/client version does not match!"},
    {-32760, L"pData to large for server <-> client transfer buffer (too much pData requested)"},
    {-32759, L"pData returned from server looks corrupted!"},
    {-32758, L"the requested move is not possible."},
    {-32757, L"the current CKezDbI object is not initialized (this-pointer NULL)"},
    {-32756, L"opened raw but expect normal or vize versa"},
    {-32755, L"ReplaceReference: the file already has the reference in its reference-table! (checked on parameter "
             L"'ruuidNewReference' of 'ReplaceReference'!)"},
    {-32754, L"ReplaceReference: the file does not have the reference in its reference-table! (checked on parameter "
             L"'ruuidOldReference' of 'ReplaceReference'!)"},
    {-32753, L"in case of an attempt to login twice!"},
    {-32752, L"access denied"},
    {-32751, L"failed to add file"},
    {-32750, L"failed to add group"},
    {-32749, L"failed to add keyword"},
    {-32748, L"failed to add user"},
    {-32747, L"error closing file"},
    {-32746, L"failed to delete file"},
    {-32745, L"failed to delete folder"},
    {-32744, L"failed to delete group"},
    {-32743, L"failed to delete keyword"},
    {-32742, L"failed to delete user"},
    {-32741, L"failed to access file"},
    {-32740, L"failed to get attribute-id"},
    {-32739, L"failed to get checksum"},
    {-32738, L"failed to get creation-time"},
    {-32737, L"failed to get file-unit-id"},
    {-32736, L"failed to get file-fragment-id"},
    {-32735, L"failed to get free-memory-interval-time"},
    {-32734, L"failed to get group-id"},
    {-32733, L"failed to get number of user belonging to group"},
    {-32732, L"failed to get name of group"},
    {-32731, L"failed to get access rights of group"},
    {-32730, L"failed to get group status"},
    {-32729, L"failed to get id"},
    {-32728, L"failed to get keyword"},
    {-32727, L"failed to get keyword's id"},
    {-32726, L"failed to get keyword id's"},
    {-32725, L"failed to get modification date/time"},
    {-32724, L"failed to get name"},
    {-32723, L"failed to retrieve next file-name"},
    {-32722, L"failed to retrieve next keyword"},
    {-32721, L"failed to get object-type"},
    {-32720, L"failed to get session-check-interval"},
    {-32719, L"failed to get session-timeout-interval"},
    {-32718, L"failed to get timeout-reminder-interval"},
    {-32717, L"failed to get file-type"},
    {-32716, L"failed to get full-name of user"},
    {-32715, L"failed to get group-id"},
    {-32714, L"failed to get user-id"},
    {-32713, L"failed to get user-login-name"},
    {-32712, L"failed to get users password"},
    {-32711, L"failed to get user access rights"},
    {-32710, L"failed to get user-status"},
    {-32709, L"failed to load group-collection"},
    {-32708, L"failed to load keyword-collection"},
    {-32707, L"failed to load user-collection"},
    {-32706, L"failed to login to server"},
    {-32705, L"failed to logout from server"},
    {-32704, L"failed to create file"},
    {-32703, L"failed to open/read file"},
    {-32702, L"failed to open/truncate file"},
    {-32701, L"failed to open/write file"},
    {-32700, L"failed to save group-collection"},
    {-32699, L"failed to save keyword-collection"},
    {-32698, L"failed to save user-collection"},
    {-32697, L"failed to send message"},
    {-32696, L"failed to set access rights"},
    {-32695, L"failed to check-out file"},
    {-32694, L"failed to set checksum"},
    {-32693, L"failed to set creation date/time"},
    {-32692, L"failed to set free-memory interval-time"},
    {-32691, L"failed to set group-id"},
    {-32690, L"failed to set group-name"},
    {-32689, L"failed to set group-access-rights"},
    {-32688, L"failed to set group-status"},
    {-32687, L"failed to set id"},
    {-32686, L"failed to set keyword"},
    {-32685, L"failed to set keyword's-id"},
    {-32684, L"failed to set keyword-id's"},
    {-32683, L"failed to set modification date/time"},
    {-32682, L"failed to set name"},
    {-32681, L"failed to set owner"},
    {-32680, L"failed to set session-check interval-time"},
    {-32679, L"failed to set session-timeout interval-time"},
    {-32678, L"failed to set timeout reminder time"},
    {-32677, L"failed to set file-type"},
    {-32676, L"failed to set user full-name"},
    {-32675, L"failed to set user-group-id"},
    {-32674, L"failed to set user login-name"},
    {-32673, L"failed to set user password"},
    {-32672, L"failed to set user-rights"},
    {-32671, L"failed to set user-status"},
    {-32669, L"database error"},
    {-32668, L"RQL engine error"},
    {-32667, L"failed to open file - it's already open"},
    {-32666, L"file id not found"},
    {-32665, L"error: file 'id' is not open"},
    {-32664, L"operation timeout occurred"},
    {-32663, L"failed to reconnect."},
    {-32662, L"connection transient"},
    {54, L"session not active"},
    {132, L"RQL session not active(132)"},
    {133, L"RQL session lost(133)"},
};

// Searched by FindText like the error table, so rows must stay ascending by code; a type without a
// row gets an empty name.
constexpr SCodeText kObjectTypeNames[] = {
    {1, L"Folder"},
    {2, L"Project"},
    {47, L"MATERIAL"},
    {48, L"SCENE"},
    {49, L"IMAGE"},
    {50, L"GEOM"},
    {51, L"FONT"},
    {148, L"BASE_FONT"},
    {167, L"SHARED_MEMORY_MAP"},
    {195, L"AUDIO_CLIP"},
    {212, L"MATERIAL_ADVANCED"},
    {256, L"SUBSTANCE"},
    {274, L"MATERIAL_DEFINITION"},
    {314, L"FUSION_SHADER"},
};

// Lets the compiler test a table. Equal neighbours count as sorted, and FindText would then return
// the first of them.
template <std::size_t N> constexpr bool IsSortedByCode(const SCodeText (&table)[N])
{
    return std::is_sorted(std::begin(table), std::end(table),
                          [](const SCodeText& a, const SCodeText& b) { return a.code < b.code; });
}
// A row added out of order stops the build here, where otherwise the binary search could miss
// codes at run time.
static_assert(IsSortedByCode(kDbErrorTexts) && IsSortedByCode(kObjectTypeNames));

// Gives an empty text, never null, for an unknown code, so callers can build a std::wstring from
// the result directly. For example, -32670 has no row: the search lands on -32669, the codes
// differ and the text is empty. Code 0 lands on 54 and is empty in the same way.
template <std::size_t N> const wchar_t* FindText(const SCodeText (&table)[N], std::int32_t code)
{
    const SCodeText* found =
        std::lower_bound(std::begin(table), std::end(table), code,
                         [](const SCodeText& entry, std::int32_t value) { return entry.code < value; });
    // The end test must come first, as a code above the last row leaves found one past the table.
    return found != std::end(table) && found->code == code ? found->text : L"";
}

// The node is a handle, so passing it by value still edits the caller's document. With a null
// parent, each call does nothing.
void AppendTextElement(pugi::xml_node parent, const char* name, const std::string& text)
{
    // In pugixml an element has no value of its own; the text must go into a pcdata child, and
    // set_value on the element would fail.
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

void SetAttribute(pugi::xml_node node, const char* name, const std::string& value)
{
    // append_attribute does not look for an existing attribute of that name, so set each name once
    // per element. The order of calls is the order in the document.
    node.append_attribute(name).set_value(value.c_str());
}

std::string Utf8(const std::wstring& text)
{
    return kez::utils::WideToUtf8(text);
}

std::string Uuid(const CUUID& uuid)
{
    // The reader passes this text to CUUID's constructor, so the format must remain one that it
    // accepts.
    return uuid.ToString(CUUID::uuidFmt);
}

// The counterpart of the reader's ReadDetail, which cuts at the commas: the numbers 1, -2, 3, 4
// are written as "1,-2,3,4", without brackets. The index runs from 1 to 4.
std::string Detail(const CVDBConstants::DBERROR::Detail& detail)
{
    return std::to_string(detail[1]) + "," + std::to_string(detail[2]) + "," + std::to_string(detail[3]) + "," +
           std::to_string(detail[4]);
}

void AppendUnsuccessfulFile(pugi::xml_node files, const SDeployTaskUnsuccessfulFile& file)
{
    pugi::xml_node ef = files.append_child("EF");
    SetAttribute(ef, "FI", Uuid(file.fileId));
    SetAttribute(ef, "FP", Uuid(file.parentId));
    SetAttribute(ef, "DE", Detail(file.internalError.detail));
    SetAttribute(ef, "DS", Utf8(file.destinationServer));
    // What is stored is the combined text, so reading gives back, for example, "access denied :
    // disk" and not the bare message. Writing such a record again adds no second prefix, because
    // its code is 0 after reading and code 0 has no text.
    SetAttribute(ef, "EM", StripXmlSpecialChars(GetUnsuccessfulFileErrorText(file)));
    SetAttribute(ef, "ET", std::to_string(file.errorTime));
    SetAttribute(ef, "ED", file.onDestinationServer ? "1" : "0");
    SetAttribute(ef, "FN", StripXmlSpecialChars(file.fileName));
    // A given type name wins over the number. With an empty name, object type 49 gives "IMAGE",
    // and a number not in the table leaves "FT" empty. The conditional yields a temporary, which
    // the const reference keeps alive to the end of the function.
    const std::wstring& type =
        file.fileType.empty() && file.objectType != 0 ? GetObjectTypeName(file.objectType) : file.fileType;
    SetAttribute(ef, "FT", Utf8(type));
    SetAttribute(ef, "EX", std::to_string(file.internalError.code));
}

std::wstring Print(const pugi::xml_document& document)
{
    std::ostringstream out;
    // The output has to be UTF-8, because the bytes are decoded as such on the next line. No XML
    // declaration is printed, so the text starts at the root element.
    document.save(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return kez::utils::Utf8ToWide(out.str());
}

// A null items asks for the summary only. An empty list is not the same: it still gives journal
// type 1.
std::wstring WriteEntry(const SDeployTaskFinishedData& summary, const std::vector<SDeployTaskJournalItem>* items)
{
    pugi::xml_document document;
    // Must come first: without an application node the later steps get null nodes and write
    // nothing.
    CreateDeployTaskJournalEnvelope(document);
    WriteJournalType(document, items != nullptr ? eDeployTaskJournalWithLists : eDeployTaskJournalSummary);
    // Has to precede the lists, which are put inside the element this call creates.
    WriteFinishedData(document, summary);
    if (items != nullptr)
        WriteErrorLists(document, *items);
    return Print(document);
}

} // namespace

std::wstring WriteDeployTaskJournalToXml(const SDeployTaskFinishedData& summary,
                                         const std::vector<SDeployTaskJournalItem>& items)
{
    return WriteEntry(summary, &items);
}

std::wstring WriteDeployTaskFinishedDataToXml(const SDeployTaskFinishedData& summary)
{
    return WriteEntry(summary, nullptr);
}

// The root is made only for an empty document. On a document that already has it, a further
// application is appended and returned, while the other steps go on using the first one. If the
// document has content but no "NKEZXML" at the top, nothing is added and the returned node is
// null.
pugi::xml_node CreateDeployTaskJournalEnvelope(pugi::xml_document& document)
{
    if (!document.first_child())
        SetAttribute(document.append_child("NKEZXML"), "version", std::to_string(kDeployTaskJournalEnvelopeVersion));
    pugi::xml_node application = document.child("NKEZXML").append_child("KEZApplication");
    SetAttribute(application, "main", kDeployTaskJournalMain);
    SetAttribute(application, "func", kDeployTaskJournalFunc);
    SetAttribute(application, "version", std::to_string(kDeployTaskJournalApplicationVersion));
    return application;
}

void WriteJournalType(pugi::xml_document& document, std::int32_t type)
{
    pugi::xml_node application = GetFirstKezApplicationNode(document);
    // Removing a null child does nothing, so the first write and a later replacement need no
    // separate cases. The new element goes to the end, which is harmless to a reader that looks it
    // up by name.
    application.remove_child(application.child("JournalType"));
    AppendTextElement(application, "JournalType", std::to_string(type));
}

void WriteFinishedData(pugi::xml_document& document, const SDeployTaskFinishedData& summary)
{
    pugi::xml_node application = GetFirstKezApplicationNode(document);
    // This also drops the lists of errors, as they are children of "FinishedData"; write them
    // again after replacing the summary.
    application.remove_child(application.child("FinishedData"));
    pugi::xml_node data = application.append_child("FinishedData");
    AppendTextElement(data, "BytesProcessedSuccess", std::to_string(summary.bytesProcessedSuccess));
    AppendTextElement(data, "BytesProcessedNoSuccess", std::to_string(summary.bytesProcessedNoSuccess));
    AppendTextElement(data, "TaskName", Utf8(summary.taskName));
    AppendTextElement(data, "TaskId", Uuid(summary.taskId));
    // Written in full, but the reader keeps 16 bits, so only values from -32768 to 32767 come back
    // unchanged.
    AppendTextElement(data, "TaskStatus", std::to_string(summary.taskStatus));
    AppendTextElement(data, "SourceServer", Utf8(summary.sourceServer));
    AppendTextElement(data, "Host", Utf8(summary.host));
    AppendTextElement(data, "FileTransfered", std::to_string(summary.filesProcessed));
    AppendTextElement(data, "StartTime", std::to_string(summary.startTime));
    AppendTextElement(data, "EndTime", std::to_string(summary.endTime));
    AppendTextElement(data, "TaskOwner", Utf8(summary.taskOwner));
    AppendTextElement(data, "Text", Utf8(summary.text));
}

// Walks the items twice, files first and messages second, since each kind has its own parent
// element while the input mixes them. Within a kind, the input order is kept.
void WriteErrorLists(pugi::xml_document& document, const std::vector<SDeployTaskJournalItem>& items)
{
    pugi::xml_node data = GetFirstKezApplicationNode(document).child("FinishedData");
    // Without a summary there is no place for the lists, and the document stays as it is.
    if (!data)
        return;
    data.remove_child(data.child("ErrorFiles"));
    pugi::xml_node files = data.append_child("ErrorFiles");

    // Counts the items looked at, of both kinds, not the elements written, and runs on into the
    // second pass. With a cap of 10 and 8 items, the first pass uses 8 and the second looks at the
    // first 2.
    std::size_t position = 0;
    for (const SDeployTaskJournalItem& item : items) {
        // Reached only with more items than the cap; the file entries written so far stay and no
        // "ErrorMessages" element follows.
        if (position++ == kMaxDeployTaskJournalItems)
            return;
        if (!item.isMessage)
            AppendUnsuccessfulFile(files, item.file);
    }
    // Catches a list of exactly the cap's length, where the loop ended normally but nothing is
    // left for messages. The reader takes the absent element as an empty list.
    if (position >= kMaxDeployTaskJournalItems)
        return;
    pugi::xml_node messages = data.append_child("ErrorMessages");
    for (const SDeployTaskJournalItem& item : items) {
        if (position++ == kMaxDeployTaskJournalItems)
            return;
        if (item.isMessage) {
            pugi::xml_node ee = messages.append_child("EE");
            SetAttribute(ee, "EM", Utf8(item.message));
            SetAttribute(ee, "ET", std::to_string(item.time));
        }
    }
}

// Joins the table's text for the code with the file's own message. Code -32752 with the message
// "disk" gives "access denied : disk"; when one of the two is empty, the other stands alone
// without a separator.
std::wstring GetUnsuccessfulFileErrorText(const SDeployTaskUnsuccessfulFile& file)
{
    const std::wstring text = GetDbErrorText(file.internalError.code);
    const std::wstring& message = file.errorMessage;
    // Avoids "access denied : access denied" when the message already is the table's text; two
    // empty texts also end here.
    if (text == message)
        return message;
    if (!text.empty() && !message.empty())
        return text + L" : " + message;
    return text.empty() ? message : text;
}

std::wstring GetDbErrorText(std::int32_t code)
{
    // The result is empty for a code without a row, 0 included, which GetUnsuccessfulFileErrorText
    // takes as nothing to add.
    return FindText(kDbErrorTexts, code);
}

std::wstring GetObjectTypeName(std::uint16_t objectType)
{
    // The 16-bit type widens to the table's 32-bit code without a change of value.
    return FindText(kObjectTypeNames, objectType);
}

// Removes the characters instead of escaping them, so they are lost for good: "R&D's" becomes
// "RDs".
std::string StripXmlSpecialChars(const std::wstring& text)
{
    std::string utf8 = kez::utils::WideToUtf8(text);
    // Filtering single bytes after the conversion cannot damage other characters: these five are
    // ASCII, and the bytes of a longer UTF-8 sequence all lie at 0x80 or above.
    std::erase_if(utf8, [](char c) { return c == '"' || c == '\'' || c == '<' || c == '>' || c == '&'; });
    return utf8;
}

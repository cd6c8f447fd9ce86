/*
 * Parses journal text into a pugixml document and copies its elements and attributes into the
 * records. The text functions at the end convert to UTF-8, open a holder and pass its document to
 * the shared steps above them. Those steps hardly test for missing parts: pugixml answers a lookup
 * on a null node with another null node or an empty string, so an absent envelope flows through as
 * empty values. The entry and summary readers fill a local record first and move it to the caller
 * last.
 */
#include "base/deploy/xml/DeployTaskJournalReader.h"

#include "base/deploy/xml/KezApplicationEnvelope.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlDocumentHolder.h"
#include "base/utilities/VXmlValues.h"

#include <cstring>

namespace {

std::int16_t ToInt16(const char* text)
{
    // Only the low 16 bits are kept, with their sign: 65535 becomes -1.
    return static_cast<std::int16_t>(ReadXmlDecimal32(text));
}

std::wstring ToWide(const char* text)
{
    return kez::utils::Utf8ToWide(text);
}

// "DE": four numbers joined by commas; the last part is the text after the third comma.
CVDBConstants::DBERROR::Detail ReadDetail(const char* text)
{
    // Parts the text lacks stay 0, so "5,6" gives 5, 6, 0, 0 and an empty text gives four zeros.
    std::int16_t values[4] = {0, 0, 0, 0};
    const char* part = text;
    for (int i = 0; i < 4 && part != nullptr; ++i) {
        // Gets the whole rest of the text, "2,3,4" for the second part, and relies on the number
        // ending at the comma.
        values[i] = ToInt16(part);
        // No comma is looked for after the fourth part; part then becomes null and the loop ends.
        const char* comma = i < 3 ? std::strchr(part, ',') : nullptr;
        part = comma != nullptr ? comma + 1 : nullptr;
    }
    return CVDBConstants::DBERROR::Detail(values[0], values[1], values[2], values[3]);
}

pugi::xml_node FinishedDataNode(const pugi::xml_document& document)
{
    // Either lookup may fail; the result is then a null node, on which further reads give empty
    // values.
    return GetFirstKezApplicationNode(document).child("FinishedData");
}

// Calls read for the first child element of that name and each following sibling of the name,
// at most cap times; false when there are more.
template <class Read> bool ReadSiblings(const pugi::xml_node& parent, const char* name, std::size_t cap, Read read)
{
    std::size_t count = 0;
    for (pugi::xml_node node = parent.child(name); node; node = node.next_sibling(name)) {
        // Processing instructions have names in pugixml too, so a match by name need not be an
        // element. Skipped nodes do not count towards the cap.
        if (node.type() != pugi::node_element)
            continue;
        // The old count is compared, so exactly cap entries pass. With a cap of 2, the entries
        // seen at counts 0 and 1 are read and a third gives false. By then read has run for the
        // first two, so the caller has to discard what it collected.
        if (count++ == cap)
            return false;
        read(node);
    }
    return true;
}

} // namespace

pugi::xml_node GetFirstKezApplicationNode(const pugi::xml_document& document)
{
    const std::vector<pugi::xml_node> applications =
        GetKezApplicationNodes(document, kDeployTaskJournalEnvelopeVersion);
    // front() on an empty vector is undefined, hence the test; the null node stands for no
    // application.
    return applications.empty() ? pugi::xml_node() : applications.front();
}

void ReadFinishedData(const pugi::xml_document& document, SDeployTaskFinishedData& summary)
{
    const pugi::xml_node data = FinishedDataNode(document);
    summary.taskId = GetXmlChildValue<CUUID>(data, L"TaskId");
    summary.bytesProcessedSuccess = GetXmlChildValue<std::int64_t>(data, L"BytesProcessedSuccess");
    summary.bytesProcessedNoSuccess = GetXmlChildValue<std::int64_t>(data, L"BytesProcessedNoSuccess");
    summary.filesProcessed = GetXmlChildValue<std::int32_t>(data, L"FileTransfered");
    summary.taskName = GetXmlChildValue<std::wstring>(data, L"TaskName");
    summary.host = GetXmlChildValue<std::wstring>(data, L"Host");
    summary.taskOwner = GetXmlChildValue<std::wstring>(data, L"TaskOwner");
    summary.sourceServer = GetXmlChildValue<std::wstring>(data, L"SourceServer");
    // A 16-bit code on the agent's side, widened with its sign.
    summary.taskStatus = static_cast<std::int16_t>(GetXmlChildValue<std::int32_t>(data, L"TaskStatus"));
    summary.startTime = GetXmlChildValue<std::int64_t>(data, L"StartTime");
    summary.endTime = GetXmlChildValue<std::int64_t>(data, L"EndTime");
    summary.text = GetXmlChildValue<std::wstring>(data, L"Text");
}

bool ReadErrorLists(const pugi::xml_document& document, std::vector<SDeployTaskUnsuccessfulFile>& files,
                    std::vector<SDeployTaskErrorMessage>& messages)
{
    files.clear();
    messages.clear();
    const pugi::xml_node data = FinishedDataNode(document);
    // The callback appends straight to the caller's list, so on a failure that list is partly
    // filled until the clearing below.
    const bool filesFit =
        ReadSiblings(data.child("ErrorFiles"), "EF", kMaxDeployTaskJournalListEntries, [&](const pugi::xml_node& ef) {
            SDeployTaskUnsuccessfulFile file;
            file.fileId = CUUID(ef.attribute("FI").value());
            file.parentId = CUUID(ef.attribute("FP").value());
            file.internalError.detail = ReadDetail(ef.attribute("DE").value());
            file.destinationServer = ToWide(ef.attribute("DS").value());
            file.errorMessage = ToWide(ef.attribute("EM").value());
            file.fileName = ToWide(ef.attribute("FN").value());
            file.fileType = ToWide(ef.attribute("FT").value());
            file.errorTime = ReadXmlDecimal64(ef.attribute("ET").value());
            // Any number but 0 counts as true; the writer puts "1" or "0".
            file.onDestinationServer = ReadXmlInteger(ef.attribute("ED").value()) != 0;
            files.push_back(std::move(file));
        });
    // The messages are not read at all when the files were already over the cap.
    const bool messagesFit =
        filesFit &&
        ReadSiblings(
            data.child("ErrorMessages"), "EE", kMaxDeployTaskJournalListEntries, [&](const pugi::xml_node& ee) {
                messages.push_back({ReadXmlDecimal64(ee.attribute("ET").value()), ToWide(ee.attribute("EM").value())});
            });
    if (messagesFit)
        return true;
    // One oversized list empties both, so a caller never gets a cut list that looks complete.
    files.clear();
    messages.clear();
    return false;
}

bool CheckDeployTaskJournalApplication(const pugi::xml_document& document, std::uint32_t& version)
{
    // Set before any test, because GetDeployTaskJournalVersionFromXml ignores the return value and
    // relies on 0 after a refusal.
    version = 0;
    const pugi::xml_node application = GetFirstKezApplicationNode(document);
    // A missing envelope is refused here as well: the null node gives empty attributes, which do
    // not equal the fixed names.
    if (ToWide(application.attribute("main").value()) != ToWide(kDeployTaskJournalMain) ||
        std::strcmp(application.attribute("func").value(), kDeployTaskJournalFunc) != 0)
        return false;
    const std::wstring text = ToWide(application.attribute("version").value());
    // A comparison of text, not of numbers: "12" passes and gives 12, while a text without digits
    // passes too and gives 0 with true.
    if (text.empty() || text == L"0")
        return false;
    version = static_cast<std::uint32_t>(ReadXmlDecimal32(kez::utils::WideToUtf8(text).c_str()));
    return true;
}

bool ReadDeployTaskJournalFromXml(const std::wstring& data, SDeployTaskJournalEntry& entry)
{
    CVXmlDocumentHolder holder(std::string(), CVXmlDocumentHolder::eSourceText, false);
    const bool parsed = holder.Open(kez::utils::WideToUtf8(data), CVXmlDocumentHolder::eSourceText, false);
    // Filled apart from entry, so the caller's record is replaced in one move at the end.
    SDeployTaskJournalEntry read;
    ReadFinishedData(holder.GetDocument(), read.summary);
    const bool fits = ReadErrorLists(holder.GetDocument(), read.unsuccessfulFiles, read.errorMessages);
    if (!fits) {
        read = SDeployTaskJournalEntry();
        // A fresh record has a taskStatus of 1, whereas one read from nothing has 0. Reading an
        // empty document here makes an oversized entry look the same as one that did not parse.
        ReadFinishedData(pugi::xml_document(), read.summary);
    }
    entry = std::move(read);
    return parsed && fits;
}

// The lists are never looked at, so a document with too many entries still gives its summary and
// true.
bool ReadDeployTaskFinishedDataFromXml(const std::wstring& data, SDeployTaskFinishedData& summary)
{
    CVXmlDocumentHolder holder(std::string(), CVXmlDocumentHolder::eSourceText, false);
    const bool parsed = holder.Open(kez::utils::WideToUtf8(data), CVXmlDocumentHolder::eSourceText, false);
    SDeployTaskFinishedData read;
    ReadFinishedData(holder.GetDocument(), read);
    summary = std::move(read);
    return parsed;
}

std::uint32_t GetDeployTaskJournalVersionFromXml(const std::wstring& data)
{
    const CVXmlDocumentHolder holder(kez::utils::WideToUtf8(data), CVXmlDocumentHolder::eSourceText, false);
    std::uint32_t version = 0;
    CheckDeployTaskJournalApplication(holder.GetDocument(), version);
    return version;
}

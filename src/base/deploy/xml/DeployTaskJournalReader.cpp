#include "base/deploy/xml/DeployTaskJournalReader.h"

#include "base/deploy/xml/KezApplicationEnvelope.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The value of the first child node of the first child element of that name: the text of an
// element that holds text, empty when it is missing or starts with a nested element.
const char* ChildText(const pugi::xml_node& node, const char* name)
{
    return node.child(name).first_child().value();
}

// Decimal as atoi64 reads it: blanks, one sign, the leading digits; beyond 64 bits the limit.
std::int64_t ToInt64(const char* text)
{
    return std::strtoll(text, nullptr, 10);
}

// Decimal as atoi reads it, kept to 32 bits by saturation.
std::int32_t ToInt32(const char* text)
{
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::int16_t ToInt16(const char* text)
{
    return static_cast<std::int16_t>(ToInt32(text));
}

std::wstring ToWide(const char* text)
{
    return kez::utils::Utf8ToWide(text);
}

// "DE": four numbers joined by commas; the last part is the text after the third comma.
CVDBConstants::DBERROR::Detail ReadDetail(const char* text)
{
    std::int16_t values[4] = {0, 0, 0, 0};
    const char* part = text;
    for (int i = 0; i < 4 && part != nullptr; ++i) {
        values[i] = ToInt16(part);
        const char* comma = i < 3 ? std::strchr(part, ',') : nullptr;
        part = comma != nullptr ? comma + 1 : nullptr;
    }
    return CVDBConstants::DBERROR::Detail(values[0], values[1], values[2], values[3]);
}

pugi::xml_node FinishedDataNode(const pugi::xml_document& document)
{
    return GetFirstKezApplicationNode(document).child("FinishedData");
}

// Calls read for the first child element of that name and each following sibling of the name,
// at most cap times; false when there are more.
template <class Read> bool ReadSiblings(const pugi::xml_node& parent, const char* name, std::size_t cap, Read read)
{
    std::size_t count = 0;
    for (pugi::xml_node node = parent.child(name); node; node = node.next_sibling(name)) {
        if (node.type() != pugi::node_element)
            continue;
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
    return applications.empty() ? pugi::xml_node() : applications.front();
}

void ReadFinishedData(const pugi::xml_document& document, SDeployTaskFinishedData& summary)
{
    const pugi::xml_node data = FinishedDataNode(document);
    summary.taskId = CUUID(ChildText(data, "TaskId"));
    summary.bytesProcessedSuccess = ToInt64(ChildText(data, "BytesProcessedSuccess"));
    summary.bytesProcessedNoSuccess = ToInt64(ChildText(data, "BytesProcessedNoSuccess"));
    summary.filesProcessed = ToInt32(ChildText(data, "FileTransfered"));
    summary.taskName = ToWide(ChildText(data, "TaskName"));
    summary.host = ToWide(ChildText(data, "Host"));
    summary.taskOwner = ToWide(ChildText(data, "TaskOwner"));
    summary.sourceServer = ToWide(ChildText(data, "SourceServer"));
    summary.taskStatus = ToInt16(ChildText(data, "TaskStatus"));
    summary.startTime = ToInt64(ChildText(data, "StartTime"));
    summary.endTime = ToInt64(ChildText(data, "EndTime"));
    summary.text = ToWide(ChildText(data, "Text"));
}

bool ReadErrorLists(const pugi::xml_document& document, std::vector<SDeployTaskUnsuccessfulFile>& files,
                    std::vector<SDeployTaskErrorMessage>& messages)
{
    files.clear();
    messages.clear();
    const pugi::xml_node data = FinishedDataNode(document);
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
            file.errorTime = ToInt64(ef.attribute("ET").value());
            file.onDestinationServer = ReadXmlInteger(ef.attribute("ED").value()) != 0;
            files.push_back(std::move(file));
        });
    const bool messagesFit =
        filesFit &&
        ReadSiblings(data.child("ErrorMessages"), "EE", kMaxDeployTaskJournalListEntries,
                     [&](const pugi::xml_node& ee) {
                         messages.push_back({ToInt64(ee.attribute("ET").value()), ToWide(ee.attribute("EM").value())});
                     });
    if (messagesFit)
        return true;
    files.clear();
    messages.clear();
    return false;
}

bool CheckDeployTaskJournalApplication(const pugi::xml_document& document, std::uint32_t& version)
{
    version = 0;
    const pugi::xml_node application = GetFirstKezApplicationNode(document);
    if (ToWide(application.attribute("main").value()) != ToWide(kDeployTaskJournalMain) ||
        std::strcmp(application.attribute("func").value(), kDeployTaskJournalFunc) != 0)
        return false;
    const std::wstring text = ToWide(application.attribute("version").value());
    if (text.empty() || text == L"0")
        return false;
    version = static_cast<std::uint32_t>(ToInt32(kez::utils::WideToUtf8(text).c_str()));
    return true;
}

bool ReadDeployTaskJournalFromXml(const std::wstring& data, SDeployTaskJournalEntry& entry)
{
    CVXmlDocumentHolder holder(std::string(), CVXmlDocumentHolder::eSourceText, false);
    const bool parsed = holder.Open(kez::utils::WideToUtf8(data), CVXmlDocumentHolder::eSourceText, false);
    SDeployTaskJournalEntry read;
    ReadFinishedData(holder.GetDocument(), read.summary);
    const bool fits = ReadErrorLists(holder.GetDocument(), read.unsuccessfulFiles, read.errorMessages);
    if (!fits) {
        read = SDeployTaskJournalEntry();
        ReadFinishedData(pugi::xml_document(), read.summary);
    }
    entry = std::move(read);
    return parsed && fits;
}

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

/*
 * Saves journal records as an XML document built in memory and reads such documents back, either
 * through a callback or into a vector. A write checks the target, opens a document holder, appends
 * a header and then the records, turns the whole into text and hands it to one file write. Reading
 * goes in stages: the document is loaded, the header getters query its first application element,
 * and a final call walks the records and releases it. Both directions share m_document and m_open,
 * so getters and the record walk yield nothing unless a document is open.
 */
#include "base/utilities/VJournalBackupXmlFile.h"

#include "base/platform/win/Clock.h"
#include "base/platform/win/Locale.h"
#include "base/platform/win/SafeFile.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/XmlStringWriter.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kComment = " Kez QZ Manager journal backup ";
constexpr std::uint32_t kEnvelopeVersion = 1;

// The first child element named name; other node kinds may carry names too.
pugi::xml_node FirstChildElement(pugi::xml_node node, const char* name)
{
    for (pugi::xml_node child : node.children(name))
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

void AppendText(pugi::xml_node parent, const char* name, const std::string& text)
{
    // The text is passed raw; pugixml escapes characters such as "<" and "&" when the document is
    // saved.
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

void AppendAttributes(pugi::xml_node element, const char* info)
{
    element.append_attribute("info") = info;
    element.append_attribute("version") = "1";
}

std::string UuidText(const CUUID& uuid)
{
    return kez::utils::WideToUtf8(kez::utils::FromUtf8(uuid.ToString(CUUID::uuidFmt), true));
}

// The platform's atoi: out-of-range values stop at the limits of int.
int Atoi(const char* text)
{
    // Parsing in 64 bits leaves room to see the overflow: "3000000000" becomes 3000000000 here and
    // is returned as INT_MAX. Text without leading digits gives 0.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// What an existing target means for an overwriting write: 0 it can be replaced (or there
// is none), -2 it may not be written, -3 it is no file that could be replaced.
int CheckReplaceable(const std::string& target)
{
    if (::access(target.c_str(), R_OK | W_OK) != 0) {
        // ENOENT also comes up when a folder on the path is missing, so that case passes here and
        // is left to the save.
        if (errno == ENOENT)
            return 0;
        return errno == EACCES || errno == EROFS ? -2 : -3;
    }
    // A folder can pass the access test, so the type is looked at separately. stat follows links,
    // so a link to a regular file counts as one.
    struct stat info = {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -3;
    // A file without any write permission is read-only even to a user whom access()
    // lets write.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return -2;
    return 0;
}

// Matches ReadRecordCallback; userData must be the vector that ReadAll passes. Returning false for
// a null pointer ends the walk.
bool AppendRecord(const VSysJournalData& record, void* userData)
{
    auto* records = static_cast<std::vector<VSysJournalData>*>(userData);
    if (records == nullptr)
        return false;
    records->push_back(record);
    return true;
}

} // namespace

CVJournalBackupXmlFile::CVJournalBackupXmlFile() = default;

CVJournalBackupXmlFile::~CVJournalBackupXmlFile() = default;

// The refusals -1, -2 and -3 come before m_path and the document are touched, so a document opened
// earlier stays as it was.
int CVJournalBackupXmlFile::Write(const std::wstring& path, const std::string& server, const std::string& namingService,
                                  const std::vector<VSysJournalData>& records, int mode)
{
    std::wstring target;
    // The stamped name is built once and used for both opening and saving; a second call could
    // fall into the next second and name another file.
    if (mode == NewTimeStamped)
        target = BuildTimeStampedFileName(path);
    else if (mode == OverwriteExisting)
        target = path;
    else
        return -1;
    if (mode == OverwriteExisting) {
        const int check = CheckReplaceable(kez::utils::WideToUtf8(target));
        if (check != 0)
            return check;
    }
    m_path = path;
    Open(target, mode);
    // The existing file is replaced when the new one is saved, not deleted before, so a
    // failed save keeps it; its content must not become part of the new one.
    if (mode == OverwriteExisting)
        m_document->GetDocument().reset();
    const pugi::xml_node application = WriteHeader(static_cast<int>(records.size()), server, namingService);
    WriteRecords(application, records);
    if (Save(target, mode) != 0)
        return -4;
    if (Close() != 0)
        return -5;
    return 0;
}

int CVJournalBackupXmlFile::OpenForRead(const std::wstring& path)
{
    // A failed load leaves m_open false, which makes ReadAmount find no header and return 0. An
    // empty backup gives 0 too; ReadRecordsAndClose tells the two apart by returning -1 for the
    // failed load.
    Open(path, ReadExisting);
    return ReadAmount();
}

std::string CVJournalBackupXmlFile::GetServer() const
{
    return m_open ? ReadServer() : std::string();
}

std::string CVJournalBackupXmlFile::GetNamingService() const
{
    return m_open ? ReadNamingService() : std::string();
}

int CVJournalBackupXmlFile::ReadRecordsAndClose(ReadRecordCallback callback, void* userData)
{
    if (!m_open)
        return -1;
    // The result is not passed on: a callback that stops early still leads to Close and 0.
    ReadRecords(callback, userData);
    Close();
    return 0;
}

int CVJournalBackupXmlFile::ReadAll(const std::wstring& path, std::vector<VSysJournalData>& records)
{
    Open(path, ReadExisting);
    // Amount is read before records is cleared, so that a negative one can be returned with the
    // caller's vector intact.
    const int amount = ReadAmount();
    if (amount < 0)
        return amount;
    // A file that could not be loaded has Amount 0 and gets this far, so records is emptied before
    // -1 is returned.
    records.clear();
    if (!m_open)
        return -1;
    ReadRecords(AppendRecord, &records);
    Close();
    return 0;
}

// The nodes are handles into m_document and own nothing; Close or the next Open makes them
// invalid.
std::vector<pugi::xml_node> CVJournalBackupXmlFile::GetApplicationNodes() const
{
    if (m_document == nullptr || !m_open)
        return {};
    return GetKezApplicationNodes(m_document->GetDocument(), kEnvelopeVersion);
}

// Returns 0 in every case; whether the document is usable shows only in m_open. The write modes
// count as open without calling Load, while ReadExisting depends on Load succeeding.
int CVJournalBackupXmlFile::Open(const std::wstring& path, int mode)
{
    if (m_document != nullptr)
        Close();
    m_document =
        std::make_unique<CVXmlDocumentHolder>(kez::utils::WideToUtf8(path), CVXmlDocumentHolder::eSourceFilePath, true);
    if (mode == OverwriteExisting || mode == NewTimeStamped)
        m_open = true;
    else if (mode == ReadExisting)
        m_open = m_document->Load(false);
    else
        m_open = false;
    return 0;
}

int CVJournalBackupXmlFile::Close()
{
    m_document.reset();
    m_open = false;
    return 0;
}

int CVJournalBackupXmlFile::Save(const std::wstring& path, int mode)
{
    if (m_document == nullptr || !m_open)
        return -1;
    if (mode == ReadExisting)
        return -2;
    if (mode != OverwriteExisting && mode != NewTimeStamped)
        return -3;
    // The text is completed in memory before the target is touched, so the file write gets the
    // full content in one call.
    std::string text;
    CXmlStringWriter writer(text);
    // format_default makes pugixml put the XML declaration in front, and encoding_auto means UTF-8
    // on saving.
    m_document->GetDocument().save(writer, "\t", pugi::format_default, pugi::encoding_auto);
    const std::filesystem::path target(kez::utils::WideToUtf8(path));
    return kez::win::SafeFile::WriteFile(target, text) ? 0 : -2;
}

pugi::xml_node CVJournalBackupXmlFile::WriteHeader(int count, const std::string& server,
                                                   const std::string& namingService)
{
    if (m_document == nullptr)
        return {};
    pugi::xml_document& document = m_document->GetDocument();
    // Only an empty document gets the comment and the root. One that already has nodes keeps them,
    // and this write adds a further KEZApplication under the existing root.
    if (!document.first_child()) {
        document.append_child(pugi::node_comment).set_value(kComment);
        document.append_child("NKEZXML").append_attribute("version") = "1";
    }
    pugi::xml_node root = FirstChildElement(document, "NKEZXML");
    if (!root)
        return {};
    pugi::xml_node application = root.append_child("KEZApplication");
    application.append_attribute("main") = "KezDb";
    application.append_attribute("func") = "KezDbJournalBackup";
    application.append_attribute("version") = "1";
    // The header has to be appended before the records, because GetHeader takes the first
    // ApplicationData without looking at its info attribute.
    pugi::xml_node header = application.append_child("ApplicationData");
    AppendAttributes(header, "1");
    AppendText(header, "Date", std::to_string(static_cast<long long>(GetNow().sec())));
    AppendText(header, "Server", server);
    AppendText(header, "NamingService", namingService);
    AppendText(header, "Amount", std::to_string(count));
    return application;
}

void CVJournalBackupXmlFile::WriteRecord(pugi::xml_node application, const VSysJournalData& record)
{
    if (!application)
        return;
    pugi::xml_node element = application.append_child("ApplicationData");
    AppendAttributes(element, "2");
    AppendText(element, "Date", std::to_string(static_cast<long long>(record.Date.sec())));
    AppendText(element, "ApplicationID", UuidText(record.ApplicationID));
    AppendText(element, "SystemID", UuidText(record.SystemID));
    AppendText(element, "AlertLevel", std::to_string(record.AlertLevel));
    AppendText(element, "Data", record.Data);
}

pugi::xml_node CVJournalBackupXmlFile::WriteRecords(pugi::xml_node application,
                                                    const std::vector<VSysJournalData>& records)
{
    for (const VSysJournalData& record : records)
        WriteRecord(application, record);
    return application;
}

short CVJournalBackupXmlFile::ReadRecords(ReadRecordCallback callback, void* userData) const
{
    // All application elements are walked, so a file that was written to twice delivers the
    // records of both writes, in document order.
    const std::vector<pugi::xml_node> applications = GetApplicationNodes();
    if (applications.empty())
        return -1;
    std::uint16_t count = 0;
    for (pugi::xml_node application : applications) {
        for (pugi::xml_node element : application.children("ApplicationData")) {
            // Passes over the header, whose info is "1", and anything else that is not a record.
            if (element.type() != pugi::node_element || std::strcmp(element.attribute("info").value(), "2") != 0)
                continue;
            const VSysJournalData record = ReadRecord(element);
            // Without a callback the records are only counted. The record at which a callback
            // stops is not counted, as -3 is returned instead.
            if (callback != nullptr && !callback(record, userData))
                return -3;
            ++count;
        }
    }
    return static_cast<short>(count);
}

// A missing child does not fail the record: numbers become 0, texts empty, the date 1970 and the
// identifiers a default CUUID.
VSysJournalData CVJournalBackupXmlFile::ReadRecord(pugi::xml_node element)
{
    VSysJournalData record;
    record.AlertLevel = static_cast<std::int16_t>(GetChildInt(element, "AlertLevel"));
    record.Data = GetChildText(element, "Data");
    record.ApplicationID = GetChildUUID(element, "ApplicationID");
    // Read with the 64 bits it is written with, so dates after 2038 survive.
    const std::string date = GetChildText(element, "Date");
    record.Date = ACE_Time_Value(static_cast<time_t>(std::strtoll(date.c_str(), nullptr, 10)), 0);
    record.SystemID = GetChildUUID(element, "SystemID");
    return record;
}

// Only the first application element is consulted. After two writes of 5 and 7 records to one
// file, Amount reads 5 although 12 records follow.
pugi::xml_node CVJournalBackupXmlFile::GetHeader() const
{
    const std::vector<pugi::xml_node> applications = GetApplicationNodes();
    if (applications.empty())
        return {};
    return FirstChildElement(applications.front(), "ApplicationData");
}

int CVJournalBackupXmlFile::ReadAmount() const
{
    const pugi::xml_node header = GetHeader();
    return header ? GetChildInt(header, "Amount") : 0;
}

std::string CVJournalBackupXmlFile::ReadServer() const
{
    const pugi::xml_node header = GetHeader();
    return header ? GetChildText(header, "Server") : std::string();
}

std::string CVJournalBackupXmlFile::ReadNamingService() const
{
    const pugi::xml_node header = GetHeader();
    return header ? GetChildText(header, "NamingService") : std::string();
}

std::wstring CVJournalBackupXmlFile::BuildTimeStampedFileName(const std::wstring& path)
{
    // "a.xml" becomes "a", the stamp and ".xml". Without ".xml" find returns npos and substr keeps
    // the whole path; the search is case-sensitive.
    return path.substr(0, path.find(L".xml")) + FormatTimeStamp(GetLocalTimeStamp()) + L".xml";
}

std::tm CVJournalBackupXmlFile::GetLocalTimeStamp()
{
    const __time64_t now = _time64(nullptr);
    std::tm local = {};
    _localtime64_s(&local, &now);
    return local;
}

std::wstring CVJournalBackupXmlFile::FormatTimeStamp(const std::tm& time)
{
    wchar_t text[32];
    // swprintf takes the buffer size in elements, not bytes. tm_year counts from 1900 and tm_mon
    // from 0, so 124 and 2 print as 2024 and 03.
    std::swprintf(text, sizeof text / sizeof text[0], L"%04d%02d%02d-%02d%02d%02d", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string CVJournalBackupXmlFile::GetChildText(pugi::xml_node node, const char* name)
{
    const pugi::xml_node child = FirstChildElement(node, name);
    // Only the first child node is read; an element without content gives an empty string, the
    // same as a missing element.
    return child ? std::string(child.first_child().value()) : std::string();
}

int CVJournalBackupXmlFile::GetChildInt(pugi::xml_node node, const char* name)
{
    const std::string text = GetChildText(node, name);
    return text.empty() ? 0 : Atoi(text.c_str());
}

CUUID CVJournalBackupXmlFile::GetChildUUID(pugi::xml_node node, const char* name)
{
    const std::string text = GetChildText(node, name);
    return text.empty() ? CUUID() : CUUID(text);
}

ACE_Time_Value CVJournalBackupXmlFile::GetNow()
{
    const auto since = kez::win::CurrentClock().SystemNow().time_since_epoch();
    // floor drops the fraction, so 1.9 seconds count as 1.
    return ACE_Time_Value(static_cast<time_t>(std::chrono::floor<std::chrono::seconds>(since).count()), 0);
}

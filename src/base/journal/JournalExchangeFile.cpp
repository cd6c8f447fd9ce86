/*
 * Writes journal entries to a backup file in the XML exchange envelope and reads such files back.
 * Save checks all records before it opens anything, then streams a header section and one section
 * per entry into a file that Commit puts in the target's place; SaveRows gets its records from
 * journal rows and ends in Save. Load runs from ReadDocument through ReadSection to ReadEntry and
 * fills m_entries, m_server and m_host, which stay until Unload or the next Load. Both directions
 * test against the same Limits, and m_failure keeps the reason of a refusal.
 */
#include "base/journal/JournalExchangeFile.h"

#include "base/platform/win/Clock.h"
#include "base/platform/win/SafeFile.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/VXmlValues.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

using kez::journal::EExchangeError;

namespace {

// The header and the entries share this element name; "info" tells them apart, "1" for the header
// and "2" for an entry.
constexpr const char* kSectionName = "ApplicationData";

// Upper bounds of the printed markup around the texts: the file's head and one section's
// header, and one entry with its numbers and UUIDs.
constexpr std::size_t kFileMarkupBytes = 512;
// Added once per entry by CheckRecords, so it has to be raised when Save prints more fields or
// longer markup; otherwise the size estimate could fall below the real size.
constexpr std::size_t kEntryMarkupBytes = 320;

// The size of a text as the printer escapes it: "&amp;", "&lt;", "&gt;", and "&#NN;" for
// control characters other than tab, LF and CR.
std::size_t EscapedSize(const std::string& text)
{
    // Has to follow the same rules as AppendEscaped, which does the real output: "a<b" counts 1 +
    // 4 + 1 = 6.
    std::size_t size = 0;
    for (const char c : text) {
        switch (c) {
        case '&':
            size += 5;
            break;
        case '<':
        case '>':
            size += 4;
            break;
        default:
            // Five bytes are exact for "&#27;" and one too many for "&#1;", so the sum is never
            // too small.
            size += (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ? 5 : 1;
        }
    }
    return size;
}

constexpr std::size_t kChunkBytes = 1024 * 1024;

void AppendNumber(std::string& out, std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and its error needs no test.
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, end);
}

std::int64_t NowSeconds()
{
    const auto since = kez::win::CurrentClock().SystemNow().time_since_epoch();
    // floor rounds down on either side of the epoch, whereas duration_cast would round earlier
    // times up towards zero.
    return std::chrono::floor<std::chrono::seconds>(since).count();
}

std::wstring SectionPrefix(std::size_t number)
{
    return L"section " + std::to_wstring(number) + L": ";
}

} // namespace

int CJournalExchangeFile::Save(const std::wstring& path, const std::string& server, const std::string& host,
                               const std::vector<SVSysJournalData>& records, int mode)
{
    m_failure.Clear();
    if (mode != eSaveToFile) {
        m_failure.Set(EExchangeError::eNotExportable, L"only files can be written");
        return -1;
    }
    // Runs before the target is looked at, so a record that cannot be exported leaves the disk
    // untouched.
    if (!CheckRecords(server, host, records))
        return -1;
    const std::filesystem::path target(kez::utils::WideToUtf8(path));
    struct stat info = {};
    // Tested ahead of CheckReplaceable, which answers -2 for this case as well as for a read-only
    // file; callers of Save get -3 for the one and -2 for the other.
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        m_failure.Set(EExchangeError::eCannotWrite, L"the target is no file that could be replaced");
        return -3;
    }
    if (kez::journal::CheckReplaceable(target, m_failure) != 0)
        return -2;

    // Streamed into the file beside the target in pieces of about kChunkBytes.
    kez::win::SafeFile file;
    std::string chunk;
    // Flushing happens between entries, so a chunk just below the limit still takes one more
    // entry. The reserve covers that entry's markup; long data makes the string grow further.
    chunk.reserve(kChunkBytes + kEntryMarkupBytes + 64);
    // Returns true when no write was due, so false always means that a write failed.
    const auto flush = [&](bool always) {
        if (!always && chunk.size() < kChunkBytes)
            return true;
        const bool written = file.Write(chunk);
        chunk.clear();
        return written;
    };
    const auto writeFailed = [&]() {
        // The cause is picked before Discard, so nothing done there can replace it: first the
        // file's own error, then errno, then EIO when neither is set.
        const int error = file.Error() != 0 ? file.Error() : (errno != 0 ? errno : EIO);
        file.Discard();
        m_failure.Set(EExchangeError::eCannotWrite,
                      L"the file could not be written: " + kez::utils::Utf8ToWide(std::strerror(error)));
        return -4;
    };
    // Keeps the leftover of an earlier call from being reported as the cause of a failure here.
    errno = 0;
    if (!file.Open(target))
        return writeFailed();

    chunk += "<?xml version=\"1.0\"?>\n<!-- Kez QZ Manager journal backup -->\n<NKEZXML version=\"1\">\n"
             "\t<KEZApplication main=\"KezDb\" func=\"KezDbJournalBackup\" version=\"1\">\n"
             "\t\t<ApplicationData info=\"1\" version=\"1\">\n\t\t\t<Date>";
    AppendNumber(chunk, static_cast<std::int64_t>(NowSeconds()));
    chunk += "</Date>\n\t\t\t<Server>";
    kez::journal::AppendEscaped(chunk, server);
    chunk += "</Server>\n\t\t\t<NamingService>";
    kez::journal::AppendEscaped(chunk, host);
    chunk += "</NamingService>\n\t\t\t<Amount>";
    // Written ahead of the entries, so it relies on the loop below printing one section for every
    // record; ReadSection refuses a file whose count differs.
    AppendNumber(chunk, static_cast<std::int64_t>(records.size()));
    chunk += "</Amount>\n\t\t</ApplicationData>\n";
    for (const SVSysJournalData& record : records) {
        chunk += "\t\t<ApplicationData info=\"2\" version=\"1\">\n\t\t\t<Date>";
        // Whole seconds only: the fraction of the record's time is dropped, and ReadEntry restores
        // the time with 0 microseconds.
        AppendNumber(chunk, static_cast<std::int64_t>(record.Date.sec()));
        chunk += "</Date>\n\t\t\t<ApplicationID>";
        chunk += kez::journal::UuidText(record.ApplicationID);
        chunk += "</ApplicationID>\n\t\t\t<SystemID>";
        chunk += kez::journal::UuidText(record.SystemID);
        chunk += "</SystemID>\n\t\t\t<AlertLevel>";
        AppendNumber(chunk, record.AlertLevel);
        chunk += "</AlertLevel>\n\t\t\t<Data>";
        // Data is often XML itself. Escaped, it stays a single text; its tags would otherwise
        // become elements, which ReadEntry refuses as markup.
        kez::journal::AppendEscaped(chunk, record.Data);
        chunk += "</Data>\n\t\t</ApplicationData>\n";
        if (!flush(false))
            return writeFailed();
    }
    chunk += "\t</KEZApplication>\n</NKEZXML>\n";
    // The remainder goes out whatever its size, and Commit comes last, after every write has
    // succeeded.
    if (!flush(true) || !file.Commit())
        return writeFailed();
    return 0;
}

std::vector<SVSysJournalData> CJournalExchangeFile::RecordsOfRows(const std::vector<CJournalRow*>& rows,
                                                                  CKezDbI* session, std::size_t* unread)
{
    std::vector<SVSysJournalData> records;
    records.reserve(rows.size());
    if (unread != nullptr)
        *unread = 0;
    for (CJournalRow* row : rows) {
        if (row == nullptr)
            continue;
        // The read comes first in the condition, so it runs for every row, also after one has
        // failed. A failed row keeps its place in records, and unread gets the position of the
        // first one, counted from 1 without the null rows: for {a, null, b} with b failing it is
        // 2.
        if (!row->GetAsVSysJournalData(records.emplace_back(), session) && unread != nullptr && *unread == 0)
            *unread = records.size();
    }
    return records;
}

int CJournalExchangeFile::SaveRows(const std::wstring& path, const std::string& server, const std::string& host,
                                   const std::vector<CJournalRow*>& rows, CKezDbI* session)
{
    std::size_t unread = 0;
    const std::vector<SVSysJournalData> records = RecordsOfRows(rows, session, &unread);
    // One unreadable row stops the whole export, since the file would otherwise hold an entry with
    // incomplete data.
    if (unread != 0) {
        m_failure.Set(EExchangeError::eNotExportable,
                      kez::journal::EntryPrefix(unread) + L"its data could not be read from the server");
        return -1;
    }
    return Save(path, server, host, records, eSaveToFile);
}

bool CJournalExchangeFile::CheckRecords(const std::string& server, const std::string& host,
                                        const std::vector<SVSysJournalData>& records)
{
    if (records.size() > Limits::maxEntries) {
        m_failure.Set(EExchangeError::eNotExportable,
                      L"more than " + std::to_wstring(Limits::maxEntries) + L" entries cannot go into one file");
        return false;
    }
    for (const auto& [name, text] : {std::pair{L"the server name", &server}, std::pair{L"the host name", &host}}) {
        if (text->size() > Limits::maxHeaderBytes || text->find('\0') != std::string::npos ||
            !kez::journal::IsValidUtf8(*text)) {
            m_failure.Set(EExchangeError::eNotExportable, std::wstring(name) + L" cannot be written");
            return false;
        }
    }
    // Adds up an upper bound of the file size: two entries of 100 plain characters with names of
    // 10 bytes each give 512 + 10 + 10 + 2 * (320 + 100) = 1372.
    std::size_t printed = kFileMarkupBytes + EscapedSize(server) + EscapedSize(host);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const SVSysJournalData& record = records[i];
        const auto prefix = [i] { return kez::journal::EntryPrefix(i + 1); };
        // The same range that ReadEntry accepts, so a date written here can be loaded again.
        if (record.Date.sec() < 0 || record.Date.sec() > Limits::maxDate) {
            m_failure.Set(EExchangeError::eNotExportable, prefix() + L"its date lies outside the years 1970 to 9999");
            return false;
        }
        if (record.Data.size() > Limits::maxDataBytes) {
            m_failure.Set(EExchangeError::eNotExportable,
                          prefix() + L"its data is longer than " + std::to_wstring(Limits::maxDataBytes) + L" bytes");
            return false;
        }
        // The NUL test is not covered by the other one: byte 0 is valid UTF-8 and passes
        // IsValidUtf8, but ParseXmlText would refuse the whole file for it.
        if (record.Data.find('\0') != std::string::npos || !kez::journal::IsValidUtf8(record.Data)) {
            m_failure.Set(EExchangeError::eNotExportable, prefix() + L"its data is no text that a file can hold");
            return false;
        }
        printed += kEntryMarkupBytes + EscapedSize(record.Data);
    }
    if (printed > Limits::maxFileBytes) {
        m_failure.Set(EExchangeError::eNotExportable, L"the file would be larger than " +
                                                          std::to_wstring(Limits::maxFileBytes / (1024 * 1024)) +
                                                          L" MiB; export fewer entries");
        return false;
    }
    return true;
}

int CJournalExchangeFile::Load(const std::wstring& path)
{
    // Done before anything can fail, so after a failed Load the object is empty and does not still
    // offer the previous file.
    Unload();
    m_failure.Clear();
    std::string text;
    if (!kez::journal::ReadFileCapped(kez::utils::WideToUtf8(path), Limits::maxFileBytes, text, m_failure))
        return -1;
    pugi::xml_document document;
    // Carriage returns stay: the file is written without line-end translation, so one in a
    // text is the entry's own.
    if (!kez::journal::ParseXmlText(text, Limits::maxFileBytes, Limits::maxNodes, true, document, m_failure))
        return -1;
    // The document has its own copy, so the file's text is released before the entries are built,
    // to lower the peak of memory use. clear alone would keep the buffer.
    text.clear();
    text.shrink_to_fit();
    if (!ReadDocument(document)) {
        // ReadDocument fills the members as it goes, so a failure in a late entry leaves the
        // earlier ones behind; they are dropped here. Unload does not touch m_failure, and the
        // reason survives.
        Unload();
        return -1;
    }
    m_loaded = true;
    // 0 is a success too: a section whose "Amount" is 0 and that holds no entries.
    return static_cast<int>(m_entries.size());
}

bool CJournalExchangeFile::ReadDocument(const pugi::xml_document& document)
{
    const pugi::xml_node root = kez::journal::FindEnvelope(document, m_failure);
    if (!root)
        return false;
    std::size_t sections = 0;
    for (pugi::xml_node application : root.children(kez::journal::kApplicationElement)) {
        if (application.type() != pugi::node_element)
            continue;
        // Sections are numbered from 1 for the failure texts. Every "KEZApplication" has to be a
        // readable journal section; a single one of another kind refuses the file.
        if (!ReadSection(application, ++sections))
            return false;
    }
    if (sections == 0) {
        m_failure.Set(EExchangeError::eMissingElement, L"it has no element 'KEZApplication'");
        return false;
    }
    return true;
}

bool CJournalExchangeFile::ReadSection(pugi::xml_node application, std::size_t sectionNumber)
{
    const std::wstring prefix = SectionPrefix(sectionNumber);
    for (const char* attribute : {"main", "func", "version"}) {
        if (!application.attribute(attribute)) {
            m_failure.Set(EExchangeError::eWrongKind,
                          prefix + L"it has no attribute '" + kez::utils::Utf8ToWide(attribute) + L"'");
            return false;
        }
    }
    const char* function = application.attribute("func").value();
    if (std::strcmp(application.attribute("main").value(), "KezDb") != 0 ||
        std::strcmp(function, "KezDbJournalBackup") != 0) {
        m_failure.Set(EExchangeError::eWrongKind,
                      prefix + L"it holds '" + kez::utils::Utf8ToWide(function) + L"', no journal entries");
        return false;
    }
    if (ReadXmlInteger(application.attribute("version").value()) != 1) {
        m_failure.Set(EExchangeError::eWrongVersion,
                      prefix + L"its version '" + kez::utils::Utf8ToWide(application.attribute("version").value()) +
                          L"' is not supported");
        return false;
    }

    const pugi::xml_node header = kez::journal::FirstChildElement(application, kSectionName);
    // The header has to be the first "ApplicationData" of the section. A missing "info" reads as
    // an empty string and fails the comparison as well.
    if (!header || std::strcmp(header.attribute("info").value(), "1") != 0) {
        m_failure.Set(EExchangeError::eMissingElement, prefix + L"it has no header");
        return false;
    }
    std::int64_t amount = 0;
    std::string amountText;
    std::string server;
    std::string host;
    // A missing "Server" or "NamingService" comes back empty and is accepted; a missing "Amount"
    // comes back empty too, but ParseDecimal refuses it below.
    if (!kez::journal::ChildText(header, "Amount", amountText) || !kez::journal::ChildText(header, "Server", server) ||
        !kez::journal::ChildText(header, "NamingService", host)) {
        m_failure.Set(EExchangeError::eBadValue, prefix + L"its header holds markup instead of a text");
        return false;
    }
    if (!kez::journal::ParseDecimal(amountText, 0, Limits::maxEntries, amount)) {
        // An empty text stands for an absent element as well as for an empty one, and both are
        // reported as missing; "abc" or "-1" is reported as a bad value.
        m_failure.Set(amountText.empty() ? EExchangeError::eMissingElement : EExchangeError::eBadValue,
                      prefix + L"its header has no valid 'Amount'");
        return false;
    }
    for (const std::string* text : {&server, &host}) {
        if (text->size() > Limits::maxHeaderBytes || !kez::journal::IsValidUtf8(*text)) {
            m_failure.Set(EExchangeError::eBadValue, prefix + L"its header's server or host text is not valid");
            return false;
        }
    }
    // The names of the first section stand for the whole file. Those of later sections are checked
    // but not kept, while their entries join the same list.
    if (sectionNumber == 1) {
        m_server = std::move(server);
        m_host = std::move(host);
    }

    // Counted per section, because m_entries already holds the entries of the sections before it.
    std::size_t count = 0;
    for (pugi::xml_node element : application.children(kSectionName)) {
        // Node comparison is by identity, so this passes over the header itself and not over
        // another element with the same content.
        if (element.type() != pugi::node_element || element == header)
            continue;
        const pugi::xml_attribute info = element.attribute("info");
        if (!info) {
            m_failure.Set(EExchangeError::eMissingElement,
                          kez::journal::EntryPrefix(m_entries.size() + 1) + L"it has no attribute 'info'");
            return false;
        }
        if (std::strcmp(info.value(), "1") == 0) {
            m_failure.Set(EExchangeError::eBadValue, prefix + L"it has a second header");
            return false;
        }
        // Other kinds of section data are not journal entries.
        if (std::strcmp(info.value(), "2") != 0)
            continue;
        // Applies to all sections together, whereas the limit on "Amount" sees one section at a
        // time.
        if (m_entries.size() == Limits::maxEntries) {
            m_failure.Set(EExchangeError::eTooLarge,
                          L"it holds more than " + std::to_wstring(Limits::maxEntries) + L" entries");
            return false;
        }
        // The entry is appended first and filled in place, so within ReadEntry m_entries.size() is
        // its number counted from 1. A half-read entry stays in the list until Load discards
        // everything.
        if (!ReadEntry(element, m_entries.emplace_back()))
            return false;
        ++count;
    }
    // Finds entries lost or added in a file that is still well-formed. The cast is exact, since
    // ParseDecimal let no negative amount through.
    if (count != static_cast<std::size_t>(amount)) {
        m_failure.Set(EExchangeError::eCountMismatch, prefix + L"its header counts " + std::to_wstring(amount) +
                                                          L" entries, it holds " + std::to_wstring(count));
        return false;
    }
    return true;
}

bool CJournalExchangeFile::ReadEntry(pugi::xml_node element, SVSysJournalData& entry)
{
    // Always returns false, so a check can record its reason and leave in one statement.
    const auto fail = [&](EExchangeError error, const char* name, const wchar_t* what) {
        m_failure.Set(error,
                      kez::journal::EntryPrefix(m_entries.size()) + L"'" + kez::utils::Utf8ToWide(name) + L"' " + what);
        return false;
    };
    // Looks for the element itself, because ChildText would report a missing one as an empty text.
    const auto required = [&](const char* name, std::string& text) {
        const pugi::xml_node child = kez::journal::FirstChildElement(element, name);
        if (!child)
            return fail(EExchangeError::eMissingElement, name, L"is missing");
        if (!GetXmlElementText(child, text))
            return fail(EExchangeError::eBadValue, name, L"holds markup instead of text");
        return true;
    };
    // ChildText is false only for markup in place of text, so a missing element passes with an
    // empty string.
    const auto optional = [&](const char* name, std::string& text) {
        return kez::journal::ChildText(element, name, text) ||
               fail(EExchangeError::eBadValue, name, L"holds markup instead of text");
    };

    std::string text;
    std::int64_t number = 0;
    if (!required("Date", text))
        return false;
    if (!kez::journal::ParseDecimal(text, 0, Limits::maxDate, number))
        return fail(EExchangeError::eBadValue, "Date", L"is no date");
    entry.Date = ACE_Time_Value(static_cast<time_t>(number), 0);

    if (!required("ApplicationID", text))
        return false;
    if (!kez::journal::ParseUuid(text, entry.ApplicationID))
        return fail(EExchangeError::eBadValue, "ApplicationID", L"is no UUID");

    // An entry may concern no system; its SystemID is then empty or left out.
    if (!optional("SystemID", text))
        return false;
    // With an empty text the SystemID keeps the value of a newly made entry.
    if (!text.empty() && !kez::journal::ParseUuid(text, entry.SystemID))
        return fail(EExchangeError::eBadValue, "SystemID", L"is no UUID");

    if (!required("AlertLevel", text))
        return false;
    // The range is that of std::int16_t, so the cast below loses nothing: 32767 passes and 32768
    // is refused.
    if (!kez::journal::ParseDecimal(text, std::numeric_limits<std::int16_t>::min(),
                                    std::numeric_limits<std::int16_t>::max(), number))
        return fail(EExchangeError::eBadValue, "AlertLevel", L"is no number from -32768 to 32767");
    entry.AlertLevel = static_cast<std::int16_t>(number);

    // Read straight into the entry, which saves a copy of what may be a long text. A missing
    // "Data" gives an empty one.
    if (!optional("Data", entry.Data))
        return false;
    if (entry.Data.size() > Limits::maxDataBytes)
        return fail(EExchangeError::eBadValue, "Data", L"is too long");
    // Needed here because ParseXmlText does not examine the encoding; it hands the bytes to the
    // parser declared as UTF-8.
    if (!kez::journal::IsValidUtf8(entry.Data))
        return fail(EExchangeError::eBadValue, "Data", L"is no UTF-8 text");
    return true;
}

int CJournalExchangeFile::Enumerate(EnumerateCallback callback, void* context) const
{
    if (!m_loaded)
        return -1;
    // The callback ends the walk by returning false, and a null callback ends it at the first
    // entry. Both still give 0; -1 is kept for an object without a loaded file.
    for (const SVSysJournalData& entry : m_entries)
        if (callback == nullptr || !callback(entry, context))
            break;
    return 0;
}

std::vector<std::unique_ptr<CJournalRow>> CJournalExchangeFile::MakeRows(unsigned short serverId,
                                                                         const std::wstring* serverName) const
{
    // The caller owns the rows. With nothing loaded the result is an empty vector, not an error.
    std::vector<std::unique_ptr<CJournalRow>> rows;
    rows.reserve(m_entries.size());
    for (const SVSysJournalData& entry : m_entries)
        rows.push_back(std::make_unique<CJournalRow>(serverId, serverName, entry));
    return rows;
}

void CJournalExchangeFile::Unload()
{
    m_loaded = false;
    m_server.clear();
    m_host.clear();
    m_entries.clear();
    // clear keeps the capacity; after a large file this asks for the memory back.
    m_entries.shrink_to_fit();
}

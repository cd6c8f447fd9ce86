#pragma once

// The journal exchange file: journal entries exported from the journal window and imported
// back into it. Its layout is the journal backup file's (VJournalBackupXmlFile.h); its header
// carries the server and the host (the naming service) of the exporting view. Save streams
// the file out without building a document.
//
// Loading is strict, since the file comes from wherever the user picked it: the file, its
// nodes, entries and texts are capped (Limits), and a file that is damaged anywhere loads no
// entry at all and says why (GetFailure). What a load refuses a save refuses too, so every
// file saved can be loaded.

#include "base/journal/ExchangeXml.h"
#include "base/journal/JournalRow.h"
#include "base/utilities/VXmlDocumentHolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKezDbI;

class CJournalExchangeFile
{
public:
    struct Limits
    {
        static constexpr std::size_t maxFileBytes = CVXmlDocumentHolder::maxSourceBytes;
        // '<' and '=' of the file together; see kez::journal::ParseXmlText.
        static constexpr std::size_t maxNodes = 3'000'000;
        static constexpr std::size_t maxEntries = 200'000;
        // The header's server and host texts.
        static constexpr std::size_t maxHeaderBytes = 4096;
        static constexpr std::size_t maxDataBytes = 16 * 1024 * 1024;
        // Dates from 1970-01-01 to 9999-12-31 23:59:59 UTC, in seconds.
        static constexpr std::int64_t maxDate = 253'402'300'799;
    };

    enum ESaveMode
    {
        eSaveToFile = 1,
    };

    // Called per entry in file order; returns true to go on.
    using EnumerateCallback = bool (*)(const SVSysJournalData& entry, void* context);

    // Writes the records to path, beside it first and then renamed over it: path keeps its old
    // content on every failure. 0 written; -1 not written because the mode is not eSaveToFile
    // or a record is beyond what a load takes (Limits, a NUL in Data, Data that is no UTF-8);
    // -2 path exists and is read-only; -3 path is no file that could be replaced; -4 writing
    // failed. GetFailure says why; the loaded entries stay as they were.
    int Save(const std::wstring& path, const std::string& server, const std::string& host,
             const std::vector<SVSysJournalData>& records, int mode = eSaveToFile);

    // The records of rows in their order, as an export writes them
    // (CJournalRow::GetAsVSysJournalData; with a session a row lacking its payload reads it).
    // unread, when given, receives the number (from 1) of the first record whose payload could
    // not be read, or 0.
    static std::vector<SVSysJournalData> RecordsOfRows(const std::vector<CJournalRow*>& rows,
                                                       CKezDbI* session = nullptr, std::size_t* unread = nullptr);
    // Save of the rows' records; -1, nothing written, when a payload could not be read.
    int SaveRows(const std::wstring& path, const std::string& server, const std::string& host,
                 const std::vector<CJournalRow*>& rows, CKezDbI* session = nullptr);

    // Reads the file's entries: their number, or -1 when the file cannot be read or is damaged
    // (GetFailure says why); then nothing is loaded and the header texts are empty. A file
    // saved more than once into the same name (the server's time-stamped backups) has one
    // section per save; the entries of all sections load, the header texts are the first's.
    int Load(const std::wstring& path);

    // The header texts of the loaded file (UTF-8); empty before a successful load.
    const std::string& GetServerText() const { return m_server; }
    const std::string& GetHostText() const { return m_host; }
    // Hands every loaded entry to callback, in file order, until it returns false: 0, or -1
    // when nothing is loaded (no successful load yet, or the last one failed).
    int Enumerate(EnumerateCallback callback, void* context) const;
    const std::vector<SVSysJournalData>& GetEntries() const { return m_entries; }
    // One row per loaded entry in file order, with that server id and name (not owned; it
    // must outlive the rows).
    std::vector<std::unique_ptr<CJournalRow>> MakeRows(unsigned short serverId, const std::wstring* serverName) const;

    // Why the last save or load failed; error eNone after success.
    const kez::journal::SExchangeFailure& GetFailure() const { return m_failure; }

private:
    bool CheckRecords(const std::string& server, const std::string& host, const std::vector<SVSysJournalData>& records);
    bool ReadDocument(const pugi::xml_document& document);
    bool ReadSection(pugi::xml_node application, std::size_t sectionNumber);
    bool ReadEntry(pugi::xml_node element, SVSysJournalData& entry);
    void Unload();

    bool m_loaded = false;
    std::string m_server;
    std::string m_host;
    std::vector<SVSysJournalData> m_entries;
    kez::journal::SExchangeFailure m_failure;
};

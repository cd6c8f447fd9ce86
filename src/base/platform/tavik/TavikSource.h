#pragma once

// The Tavik database an import reads, through ODBC (unixODBC's driver manager). The schema is
// this importer's own; scripts/tavik-source-schema.sql creates it:
//
//   TVK_SCHEMA_INFO  (INFO_KEY VARCHAR(64) PRIMARY KEY, INFO_VALUE VARCHAR(256) NOT NULL)
//                    'SCHEMA_VERSION' = kSchemaVersion, 'CHARACTER_SET' = 'UTF8' or 'AL32UTF8'
//   TVK_ELEMENT_KIND (KIND_ID INTEGER PRIMARY KEY, NAME VARCHAR(128) NOT NULL,
//                     DESCRIPTION VARCHAR(512))
//   TVK_DATA_ELEMENT (ELEMENT_ID INTEGER PRIMARY KEY, KIND_ID INTEGER NOT NULL,
//                     NAME VARCHAR(256) NOT NULL, IS_LIBRARY INTEGER NOT NULL,
//                     CREATED_AT INTEGER NOT NULL, MODIFIED_AT INTEGER NOT NULL,
//                     CONTENT VARCHAR(4000))
//   TVK_ELEMENT_LINK (PARENT_ID INTEGER NOT NULL, CHILD_ID INTEGER NOT NULL,
//                     POSITION INTEGER NOT NULL, PRIMARY KEY (PARENT_ID, CHILD_ID))
//   TVK_SEQUENCE     (SEQUENCE_NAME VARCHAR(64) PRIMARY KEY, LAST_VALUE INTEGER NOT NULL)
//
// Times are seconds since 1970 (UTC). Everything read is outside input and checked: ids from 1
// to 2^31-1, IS_LIBRARY 0 or 1, times from 0 to 2^37, texts well-formed UTF-8 without control
// characters other than tab, CR and LF within their lengths (counted in characters), a
// sequence value of 0 or more, a link position from 0 to 2^31-1, a sequence name not empty,
// no key twice. Every value is read as text, so an integer column holding anything but a
// plain decimal integer fails too. A row that fails is skipped and reported (SSkippedRow).

#include "base/platform/tavik/TavikImporter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kez::tavik {

inline constexpr const char* kSchemaVersion = "3";

// Source tables in copy order (the names the work page's source list shows).
inline constexpr const char* kSourceKindTable = "TVK_ELEMENT_KIND";
inline constexpr const char* kSourceElementTable = "TVK_DATA_ELEMENT";
inline constexpr const char* kSourceLinkTable = "TVK_ELEMENT_LINK";
inline constexpr const char* kSourceSequenceTable = "TVK_SEQUENCE";

inline constexpr std::size_t kMaxKindNameChars = 128;
inline constexpr std::size_t kMaxKindDescriptionChars = 512;
inline constexpr std::size_t kMaxElementNameChars = 256;
inline constexpr std::size_t kMaxContentChars = 4000;
inline constexpr std::size_t kMaxSequenceNameChars = 64;

// Texts are UTF-8.
struct SElementKind
{
    std::int32_t id = 0;
    std::string name;
    std::optional<std::string> description;
};

struct SDataElement
{
    std::int32_t id = 0;
    std::int32_t kind = 0;
    std::string name;
    bool library = false;
    std::int64_t created = 0;
    std::int64_t modified = 0;
    std::optional<std::string> content;
};

struct SElementLink
{
    std::int32_t parent = 0;
    std::int32_t child = 0;
    std::int32_t position = 0;
};

struct SSequence
{
    std::string name;
    std::int64_t value = 0;
};

// A row the reader refused: its table, its key as far as it could be read, and why.
struct SSkippedRow
{
    std::string table;
    std::string key;
    std::string reason;
};

// One open connection to a Tavik database. Not thread-safe; one reader per thread.
class CTavikSource
{
public:
    CTavikSource();
    ~CTavikSource();
    CTavikSource(const CTavikSource&) = delete;
    CTavikSource& operator=(const CTavikSource&) = delete;

    // Connects with the ODBC connection text and checks the schema: eImportReady,
    // eNoSourceConnection (the driver's message in error, with every PWD/Password value of
    // the text replaced by "***"), eWrongSourceEncoding or eWrongSourceSchema (a missing table
    // or column, or another SCHEMA_VERSION).
    TalmoQZImporterWrapper::EImportTestError Open(const std::wstring& connection, std::wstring& error);
    void Close();
    bool IsOpen() const;
    // SCHEMA_VERSION as read.
    std::string GetSchemaVersion() const;

    // Row counts of the four tables, in copy order (with onlyLibrary, the elements' count is
    // that of library elements, and the links' that of links between library elements).
    bool CountTables(bool onlyLibrary, TalmoQZImporterWrapper::TableList& tables, std::wstring& error);

    // Each reader calls its callback once per valid row, in key order, until it answers
    // false (then the reader answers true); refused rows go to skipped. False with error on
    // a driver failure.
    bool ReadKinds(const std::function<bool(const SElementKind&)>& onRow, std::vector<SSkippedRow>& skipped,
                   std::wstring& error);
    bool ReadElements(bool onlyLibrary, const std::function<bool(const SDataElement&)>& onRow,
                      std::vector<SSkippedRow>& skipped, std::wstring& error);
    // With onlyLibrary only links whose both ends are library elements.
    bool ReadLinks(bool onlyLibrary, const std::function<bool(const SElementLink&)>& onRow,
                   std::vector<SSkippedRow>& skipped, std::wstring& error);
    bool ReadSequences(const std::function<bool(const SSequence&)>& onRow, std::vector<SSkippedRow>& skipped,
                       std::wstring& error);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The connection text with the value of every PWD or Password key replaced by "***".
std::wstring RedactConnection(const std::wstring& connection);

// The ODBC connection text of the separate fields: "Driver=" + driver + ";Server=" + host +
// ";Port=" + port + ";Database=" + service + ";UID=" + user + ";PWD=" + password + ";", each
// value put in braces when it holds ';', '{', '}', '=' or blanks at either end ("}}" for '}').
std::wstring BuildOdbcConnection(const std::wstring& driver, const std::wstring& host, std::uint32_t port,
                                 const std::wstring& service, const std::wstring& user, const std::wstring& password);

} // namespace kez::tavik

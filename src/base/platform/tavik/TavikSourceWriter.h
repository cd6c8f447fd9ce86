#pragma once

// Writes a Tavik database of this importer's schema (TavikSource.h) as a SQLite file, for the
// demo, the tests and the benchmarks; the SQLite ODBC driver then reads it like any source.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kez::tavik {

struct SSourceContent
{
    std::int32_t kinds = 4;
    std::int32_t elements = 100;
    // Every n-th element (from the first) is a library element; 0: none.
    std::int32_t libraryEvery = 4;
    // Links from each element to the next ones (parent i, child i+1 ... i+n).
    std::int32_t linksPerElement = 1;
    std::int32_t sequences = 3;
    // Element i (from 0) was modified at newest - i * ageStep; newest 0 means now.
    std::int64_t newest = 0;
    std::int64_t ageStep = 3600;
    std::string schemaVersion = "3";
    std::string characterSet = "UTF8";
};

// Replaces the file; false with a text in error when it cannot be written.
bool WriteSqliteSource(const std::filesystem::path& file, const SSourceContent& content, std::wstring& error);

// "Driver=SQLite3;Database=<file>;NoCreat=1;" (the driver name Debian's SQLite ODBC package
// registers; NoCreat: a missing file fails to connect). A path holding ';', '{', '}', '=',
// '%', '?', '#' or blanks at either end goes as a percent-encoded "file:" URI, since the
// driver reads the value up to the next ';' and knows no braces.
std::wstring SqliteOdbcConnection(const std::filesystem::path& file);

} // namespace kez::tavik

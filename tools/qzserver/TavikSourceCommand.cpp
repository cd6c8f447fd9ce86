/*
 * Writes a SQLite source file with a chosen number of elements and prints the ODBC connection
 * string that opens it. Arguments are checked first, then the target, so nothing is written when
 * either is refused.
 */
#include "ServerTool.h"

#include "base/platform/tavik/TavikSourceWriter.h"
#include "base/platform/win/Text.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace kez::qzserver {

namespace {

const CommandLine::SOption kElements{"elements", true};
constexpr unsigned long kMaxElements = 10'000'000;

// An existing file is replaced only when it is a SQLite database, never another file.
bool IsSqliteFile(const std::filesystem::path& file)
{
    // The length is given because the text ends in a NUL that counts: without it the view would
    // stop at 15 characters.
    static constexpr std::string_view kMagic{"SQLite format 3\0", 16};
    std::array<char, 16> header{};
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened or has fewer than 16 bytes fails the read and counts as no
    // database.
    return in.read(header.data(), header.size()) && std::string_view(header.data(), header.size()) == kMagic;
}

} // namespace

int ServerTool::TavikSource(const std::vector<std::string>& words)
{
    CommandLine line;
    int exitCode = kExitOk;
    if (!ParseWords("tavik-source", words, {kElements}, 1, line, exitCode))
        return exitCode;
    const std::filesystem::path file = line.Positional().front();
    if (file.empty())
        return Usage("tavik-source", "FILE is needed");
    kez::tavik::SSourceContent content;
    if (const auto text = line.Option(kElements.name)) {
        unsigned long elements = 0;
        if (!CommandLine::ParseUnsigned(*text, kMaxElements, elements))
            return Usage("tavik-source", "--elements must be a number from 0 to " + std::to_string(kMaxElements) +
                                             ", not \"" + *text + "\"");
        content.elements = static_cast<std::int32_t>(elements);
    }
    std::error_code ec;
    // The link itself is looked at, not its target: a dangling link counts as existing, cannot be
    // read and is refused. A status that cannot be determined also counts as existing.
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found &&
        !IsSqliteFile(file))
        return Failure("\"" + file.string() + "\" exists and is no SQLite database; it is left as it is");
    std::wstring error;
    if (!kez::tavik::WriteSqliteSource(file, content, error))
        return Failure(win::WideToUtf8(error));
    m_out << win::WideToUtf8(kez::tavik::SqliteOdbcConnection(std::filesystem::absolute(file, ec))) << "\n";
    return kExitOk;
}

} // namespace kez::qzserver

#pragma once

// What the Advanced page of the properties sheet shows of a file's content, made without a
// window: the texts of the unit table and the version tag, the nodes of one token unit, and
// the nodes of the version tag and the history. Stored content is outside input: a token
// stream may be cut short, unbalanced, nested without end or carry binary sizes it does not
// hold, and the readers stay within fixed bounds whatever it holds.

#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/kezdbi/FileToken.h"
#include "base/platform/kezdbi/VersionTag.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CVDBFile;

namespace kez::propcontent {

// One node under a unit's content node. parent is the index of an earlier node, or -1 for
// the content node itself, so that nodes can be inserted in their order.
struct SContentNode
{
    int parent = -1;
    std::wstring text;
    bool expanded = false;
    // Drawn in red; an exported red node gets no closing line.
    bool red = false;
};

// The file positioned on a token unit, as the readers ask it. Every call may throw, as the
// client library's do on a damaged stream or a lost server.
class ITokenSource
{
public:
    virtual ~ITokenSource() = default;
    virtual std::uint32_t ReadNextToken() = 0;
    // Non-zero when a token, not a data byte, comes next.
    virtual std::uint32_t PeekNextToken() = 0;
    virtual bool IsEndOfUnit() = 0;
    // Data bytes of the current token (or of the current binary data); 0 at their end.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    virtual std::uint32_t GetBinarySize() = 0;
    // Where the reading stands, in bytes, for a progress window.
    virtual std::uint64_t GetProgressPosition() = 0;
};

// A token unit's bytes held in memory; without sizeKnown the reader is not told their size,
// as when a unit is read from a stream.
class CTokenBytesSource : public ITokenSource
{
public:
    explicit CTokenBytesSource(std::vector<std::uint8_t> bytes, bool sizeKnown = true);
    std::uint32_t ReadNextToken() override { return m_reader.ReadNextToken(); }
    std::uint32_t PeekNextToken() override { return m_reader.PeekNextToken(); }
    // As the file's: a unit that cannot be read any further has ended.
    bool IsEndOfUnit() override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    std::uint32_t GetBinarySize() override { return m_reader.GetBinarySize(); }
    std::uint64_t GetProgressPosition() override { return m_reader.GetPosition(); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_position = 0;
    TOK::CTokenReader m_reader;
};

// An open file positioned on a token unit; the position is the file status's block.
class CFileTokenSource : public ITokenSource
{
public:
    explicit CFileTokenSource(CVDBFile& file) : m_file(file) {}
    std::uint32_t ReadNextToken() override;
    std::uint32_t PeekNextToken() override;
    bool IsEndOfUnit() override;
    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    std::uint32_t GetBinarySize() override;
    std::uint64_t GetProgressPosition() override;

private:
    CVDBFile& m_file;
};

// The bounds of one reading.
struct SReadLimits
{
    // Data bytes shown per token; only the first kTextProbeBytes of them are tested for a text.
    static constexpr std::size_t kMaxTokenData = 513;
    static constexpr std::size_t kTextProbeBytes = 511;
    // Binary data are read and checksummed in pieces of this size, whatever size they claim.
    static constexpr std::size_t kBinaryPiece = 2048;
    // The tree's depth below the content node (open elements nest no deeper) and nodes per unit;
    // a reading that reaches either ends there with an error node.
    std::size_t maxNesting = 256;
    std::size_t maxNodes = 100000;
};

// One reading of a token unit.
struct STokenUnitReading
{
    std::vector<SContentNode> nodes;
    // The content node's new text: "CONTENT", "CONTENT (1 token)", "CONTENT (n tokens)" or
    // "(EMPTY)".
    std::wstring contentText;
    int tokenCount = 0;
    // Openings less closings per opening token.
    std::map<int, int> balance;
};

using ProgressCallback = std::function<void(std::uint64_t position)>;

// Reads the unit the source is positioned on, from its first token. False when the first
// token cannot be read; otherwise the nodes hold what was read, and an exception later ends
// the reading with what was built.
bool ReadTokenUnit(ITokenSource& source, STokenUnitReading& reading, const ProgressCallback& progress = {},
                   const SReadLimits& limits = {});

// The line of a token's data bytes: "%02X " per byte, "| " before every fourth, then a text
// or a little-endian number they form.
std::wstring TokenDataLine(const std::uint8_t* data, std::size_t size);

// The nodes of the version tag and the history (entries without change flags left out).
std::vector<SContentNode> VersionAndHistoryNodes(const CVersionTag& tag, const std::vector<CVHistoryEntry>& history);

// The names of the set change flags, in their order, joined by separator; "ExternalCopy"
// stands for Created, Copied and Imported together.
std::wstring ChangeFlagNames(std::uint32_t changes, const std::wstring& separator);

// "Unit %d: %d fragment%s size of %s (%s bytes)" of the zero-based unit index.
std::wstring UnitText(std::uint32_t index, int fragments, std::uint64_t size);
// "APP=1.0.0.0, DBI=2.0.0.0, OS=6.1.0.0" with the names of the tag.
std::wstring VersionTagText(const CVersionTag& tag);

} // namespace kez::propcontent

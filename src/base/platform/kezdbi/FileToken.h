#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// The file-token vocabulary of a token unit, and the byte form in which such a unit is stored.
//
// A token unit is a stream of tokens that nest like tags, with data bytes after any opening
// token. Token values, handled as 16-bit numbers:
//   0            no token (a unit that starts with it is empty)
//   1 to 0x8000  opening tokens
//   above 0x8000 closing tokens: the closing value of opening token t is ~t & 0xFFFF
//   5 (tokBinary) binary data of a given size, closed by 0xFFFA
//
// Byte form of a token unit: a sequence of items, each beginning with a tag byte; numbers are
// little-endian.
//   0x01 t16            a token t (opening or closing, never 0 and never BINARY)
//   0x02 n32 bytes[n]   n data bytes (1 <= n); data items may follow one another
//   0x05 n32 bytes[n]   BINARY with its n data bytes (0 <= n); the closing 0xFFFA is implied by
//                       the size: a reader hands out BINARY, then its data, and never a token
//                       0xFFFA of its own (readers close it themselves)
// Any other tag byte, an item cut short by the end of the unit, a token item of value 0 or 5,
// and an empty data item make the stream malformed. An empty unit has no items. Nesting is not
// part of the form: a reader hands out the tokens as they stand, so that a viewer can report
// openings and closings that do not match; CTokenWriter writes balanced streams only.
namespace TOK {

// The named tokens; tokenToName gives each its name in capitals ("NONE", "BINARY", ...).
enum FileToken : std::uint32_t
{
    tokNone = 0,
    tokDocument = 1,
    tokHeader = 2,
    tokName = 3,
    tokValue = 4,
    tokBinary = 5,
    tokText = 6,
    tokInt32 = 7,
    tokInt64 = 8,
    tokFloat = 9,
    tokDouble = 10,
    tokBool = 11,
    tokUuid = 12,
    tokList = 13,
    tokItem = 14,
    tokObject = 15,
    tokProperty = 16,
    tokAttribute = 17,
    tokReference = 18,
    tokVersion = 19,
    tokChildren = 20,
    tokLastNamed = tokChildren,
    tokMaxOpening = 0x8000,
    tokEndBinary = 0xFFFA,
    tokEndNone = 0xFFFF,
};

// Whether the low 16 bits of t open an element (1..0x8000); 0 neither opens nor closes.
constexpr bool isOpening(std::uint32_t t) noexcept
{
    const std::uint32_t v = t & 0xFFFF;
    return v != 0 && v <= tokMaxOpening;
}
constexpr bool isClosing(std::uint32_t t) noexcept
{
    return (t & 0xFFFF) > tokMaxOpening;
}
// The closing value of an opening token, and the opening token a closing value closes.
constexpr std::uint32_t closingOf(std::uint32_t t) noexcept
{
    return ~t & 0xFFFF;
}
constexpr std::uint32_t openingOf(std::uint32_t t) noexcept
{
    return ~t & 0xFFFF;
}

// The name of a token (ASCII): the names above, "TOKEN_<n>" (decimal) for other opening values,
// and "/" followed by the opening token's name for a closing value ("/BINARY" for 0xFFFA,
// "/NONE" for 0xFFFF).
std::string tokenToName(std::uint32_t token);

// A token unit's bytes are not in the byte form above.
class CTokenStreamError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Builds the bytes of a token unit. Open/Close must nest; data goes to the innermost open
// element (not to the top level). A misuse throws std::logic_error.
class CTokenWriter
{
public:
    void Open(std::uint32_t token);
    // Closes the innermost open element, which must be token.
    void Close(std::uint32_t token);
    void Data(const void* data, std::size_t size);
    // BINARY with its data, as one element inside the innermost open one (or at the top level).
    void Binary(const void* data, std::size_t size);
    // The bytes so far; every element must be closed.
    const std::vector<std::uint8_t>& Bytes() const;
    bool IsBalanced() const noexcept { return m_open.empty(); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::uint32_t> m_open;
};

// Reads a token unit's bytes as they come from a source. The source copies the next bytes of
// the unit into the buffer (at most size) and answers how many it copied, 0 at the end of the
// unit; it throws (or answers less) as it likes on its own failures.
class CTokenReader
{
public:
    using Source = std::function<std::size_t(void* buffer, std::size_t size)>;

    static constexpr std::uint64_t kUnknownSize = ~std::uint64_t(0);

    CTokenReader() = default;
    // size: the unit's bytes, when known; an item longer than what is left then fails at once.
    explicit CTokenReader(Source source, std::uint64_t size = kUnknownSize);
    void Reset(Source source, std::uint64_t size = kUnknownSize);

    // The next token, skipping data bytes not read yet; tokNone at the end of the unit.
    // Throws CTokenStreamError on a malformed stream.
    std::uint32_t ReadNextToken();
    // Non-zero (the token) when a token, not a data byte, comes next; 0 before data bytes and at
    // the end of the unit. Throws CTokenStreamError on a malformed stream.
    std::uint32_t PeekNextToken();
    // At the end of the unit: no item and no data byte left.
    bool IsEnd();
    // Data bytes of the current element (or of the current BINARY), at most count; 0 when a
    // token or the end comes next. Throws CTokenStreamError when the data are cut short.
    std::size_t Read(void* buffer, std::size_t count);
    // The data size of the BINARY just read; 0 otherwise.
    std::uint32_t GetBinarySize() const noexcept { return m_binarySize; }
    // Bytes of the unit consumed so far.
    std::uint64_t GetPosition() const noexcept { return m_position; }

private:
    bool Fill(std::size_t wanted);
    std::uint8_t Take();
    void ReadItemHead();

    Source m_source;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_begin = 0;
    bool m_sourceDone = false;
    std::uint64_t m_position = 0;
    std::uint64_t m_size = kUnknownSize;
    // Data bytes left in the current data item or BINARY.
    std::uint64_t m_dataLeft = 0;
    std::uint32_t m_binarySize = 0;
    // A token item whose head is read but not yet handed out.
    std::uint32_t m_pending = 0;
    std::uint32_t m_pendingSize = 0;
};

} // namespace TOK

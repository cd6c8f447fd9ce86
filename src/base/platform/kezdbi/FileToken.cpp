/*
 * Turns token units into bytes and back. The writer appends tagged items to one byte vector and
 * keeps a stack of open tokens, by which Close, Data and Bytes refuse unbalanced use. The reader
 * pulls the source through Fill into a buffer; ReadItemHead parses one item head and leaves either
 * a pending token or a count of data bytes, and ReadNextToken, PeekNextToken and Read work from
 * these two. While a token is pending, m_dataLeft is 0.
 */
#include "base/platform/kezdbi/FileToken.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace TOK {

namespace {

constexpr std::uint8_t kTagToken = 0x01;
constexpr std::uint8_t kTagData = 0x02;
constexpr std::uint8_t kTagBinary = 0x05;
// What the reader asks its source for at a time.
constexpr std::size_t kPull = 64 * 1024;

// Indexed by token value, so the order must follow FileToken; the array's size comes from
// tokLastNamed.
constexpr std::array<const char*, tokLastNamed + 1> kNames = {
    "NONE",  "DOCUMENT", "HEADER",   "NAME",      "VALUE",     "BINARY",  "TEXT",
    "INT32", "INT64",    "FLOAT",    "DOUBLE",    "BOOL",      "UUID",    "LIST",
    "ITEM",  "OBJECT",   "PROPERTY", "ATTRIBUTE", "REFERENCE", "VERSION", "CHILDREN",
};

void Append32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

std::string tokenToName(std::uint32_t token)
{
    // Only the low 16 bits count: 0x10003 gives NAME. A closing value such as 0xFFF3 turns into 12
    // and gives /UUID; the recursion ends there, as openingOf a closing value is below 0x8000.
    const std::uint32_t v = token & 0xFFFF;
    if (isClosing(v))
        return "/" + tokenToName(openingOf(v));
    if (v < kNames.size())
        return kNames[v];
    return "TOKEN_" + std::to_string(v);
}

void CTokenWriter::Open(std::uint32_t token)
{
    // isOpening looks at the low 16 bits only, so the second test refuses values such as 0x10003.
    // BINARY has its own kind of item, with a size, and goes through Binary.
    if (!isOpening(token) || token > tokMaxOpening || token == tokBinary)
        throw std::logic_error("CTokenWriter::Open: not an opening token other than BINARY");
    m_bytes.push_back(kTagToken);
    m_bytes.push_back(static_cast<std::uint8_t>(token));
    m_bytes.push_back(static_cast<std::uint8_t>(token >> 8));
    m_open.push_back(token);
}

void CTokenWriter::Close(std::uint32_t token)
{
    if (m_open.empty() || m_open.back() != token)
        throw std::logic_error("CTokenWriter::Close: not the innermost open element");
    m_open.pop_back();
    // Closing 3 gives 0xFFFC, stored as the bytes FC FF.
    const std::uint32_t closing = closingOf(token);
    m_bytes.push_back(kTagToken);
    m_bytes.push_back(static_cast<std::uint8_t>(closing));
    m_bytes.push_back(static_cast<std::uint8_t>(closing >> 8));
}

void CTokenWriter::Data(const void* data, std::size_t size)
{
    if (m_open.empty())
        throw std::logic_error("CTokenWriter::Data: no open element");
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Size 0 writes no item, as an empty data item is malformed. Data longer than a 32-bit count
    // can tell is split into several items.
    while (size > 0) {
        const std::size_t n = std::min<std::size_t>(size, 0xFFFFFFFFu);
        m_bytes.push_back(kTagData);
        Append32(m_bytes, static_cast<std::uint32_t>(n));
        m_bytes.insert(m_bytes.end(), p, p + n);
        p += n;
        size -= n;
    }
}

void CTokenWriter::Binary(const void* data, std::size_t size)
{
    // Unlike Data, this cannot be split: one size covers the whole element. Nothing goes onto
    // m_open, since the size also closes it.
    if (size > 0xFFFFFFFFu)
        throw std::logic_error("CTokenWriter::Binary: more than 4 GiB");
    m_bytes.push_back(kTagBinary);
    Append32(m_bytes, static_cast<std::uint32_t>(size));
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (size > 0)
        m_bytes.insert(m_bytes.end(), p, p + size);
}

const std::vector<std::uint8_t>& CTokenWriter::Bytes() const
{
    if (!m_open.empty())
        throw std::logic_error("CTokenWriter::Bytes: an element is still open");
    return m_bytes;
}

CTokenReader::CTokenReader(Source source, std::uint64_t size)
{
    Reset(std::move(source), size);
}

void CTokenReader::Reset(Source source, std::uint64_t size)
{
    m_source = std::move(source);
    m_buffer.clear();
    m_begin = 0;
    // A null source counts as ended, so the unit is empty.
    m_sourceDone = !m_source;
    m_position = 0;
    m_size = size;
    m_dataLeft = 0;
    m_binarySize = 0;
    m_pending = 0;
    m_pendingSize = 0;
}

bool CTokenReader::Fill(std::size_t wanted)
{
    while (m_buffer.size() - m_begin < wanted) {
        if (m_sourceDone)
            return false;
        // Bytes already consumed are dropped before the buffer grows, so it does not come to hold
        // the whole unit.
        if (m_begin > 0) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_begin));
            m_begin = 0;
        }
        const std::size_t have = m_buffer.size();
        const std::size_t ask = std::max(kPull, wanted - have);
        m_buffer.resize(have + ask);
        const std::size_t got = m_source(m_buffer.data() + have, ask);
        // A short answer is not the end; only 0 is, and the loop asks again until the wanted bytes
        // are there.
        m_buffer.resize(have + std::min(got, ask));
        if (got == 0)
            m_sourceDone = true;
    }
    return true;
}

std::uint8_t CTokenReader::Take()
{
    if (!Fill(1))
        throw CTokenStreamError("token unit: item cut short");
    ++m_position;
    return m_buffer[m_begin++];
}

void CTokenReader::ReadItemHead()
{
    const std::uint8_t tag = Take();
    const auto take16 = [this] {
        // The low byte is taken in a statement of its own, because the operands of | have no fixed
        // order of evaluation.
        const std::uint32_t lo = Take();
        return lo | (std::uint32_t(Take()) << 8);
    };
    const auto take32 = [&] {
        const std::uint32_t lo = take16();
        return lo | (take16() << 16);
    };
    // With 100 bytes in all and 40 consumed, up to 60 may follow.
    const auto fits = [this](std::uint32_t n) { return m_size == kUnknownSize || n <= m_size - m_position; };
    switch (tag) {
    case kTagToken: {
        const std::uint32_t t = take16();
        if (t == tokNone || t == tokBinary)
            throw CTokenStreamError("token unit: token item of value " + std::to_string(t));
        m_pending = t;
        return;
    }
    case kTagData: {
        const std::uint32_t n = take32();
        if (n == 0)
            throw CTokenStreamError("token unit: empty data item");
        if (!fits(n))
            throw CTokenStreamError("token unit: data item beyond the unit's end");
        m_dataLeft = n;
        return;
    }
    case kTagBinary: {
        const std::uint32_t n = take32();
        if (!fits(n))
            throw CTokenStreamError("token unit: binary data beyond the unit's end");
        // m_dataLeft stays 0 until ReadNextToken hands BINARY out, so Read cannot take its data
        // before the token.
        m_pending = tokBinary;
        m_pendingSize = n;
        return;
    }
    default:
        throw CTokenStreamError("token unit: unknown item tag " + std::to_string(tag));
    }
}

std::uint32_t CTokenReader::ReadNextToken()
{
    for (;;) {
        if (m_pending != 0) {
            const std::uint32_t t = m_pending;
            m_pending = 0;
            m_binarySize = t == tokBinary ? m_pendingSize : 0;
            m_dataLeft = m_binarySize;
            m_pendingSize = 0;
            return t;
        }
        // Unread data is skipped by consuming it, which also checks that it is all there.
        while (m_dataLeft > 0) {
            if (!Fill(1))
                throw CTokenStreamError("token unit: data cut short");
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(m_dataLeft, m_buffer.size() - m_begin));
            m_begin += n;
            m_position += n;
            m_dataLeft -= n;
        }
        if (!Fill(1)) {
            m_binarySize = 0;
            return tokNone;
        }
        ReadItemHead();
    }
}

std::uint32_t CTokenReader::PeekNextToken()
{
    if (m_dataLeft > 0)
        return 0;
    if (m_pending == 0) {
        if (!Fill(1))
            return 0;
        ReadItemHead();
    }
    return m_pending;
}

bool CTokenReader::IsEnd()
{
    return m_dataLeft == 0 && m_pending == 0 && !Fill(1);
}

std::size_t CTokenReader::Read(void* buffer, std::size_t count)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t copied = 0;
    // Data items that follow one another read as one run: with items of 3 and 5 bytes, a count of
    // 6 takes 3 and 3 and leaves 2. A token met on the way stays pending.
    while (copied < count) {
        if (m_dataLeft == 0) {
            if (m_pending != 0 || !Fill(1))
                break;
            ReadItemHead();
            continue;
        }
        if (!Fill(1))
            throw CTokenStreamError("token unit: data cut short");
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(
            {m_dataLeft, std::uint64_t(count - copied), std::uint64_t(m_buffer.size() - m_begin)}));
        std::memcpy(out + copied, m_buffer.data() + m_begin, n);
        m_begin += n;
        m_position += n;
        m_dataLeft -= n;
        copied += n;
    }
    return copied;
}

} // namespace TOK

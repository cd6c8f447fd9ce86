/*
 * Reads and writes a little-endian byte stream: a storing archive appends to a vector, a loading
 * one moves m_pos through a span, and using one in the other direction throws CArchiveException.
 * Numbers pass through PutLE and TakeLE, raw bytes through Put and Take. Texts start with a prefix
 * from AfxWriteStringLength, which AfxReadStringLength decodes to a length and a character size
 * before the text itself is read. With a sink set, Flush moves the stored bytes out of the buffer
 * while the position goes on counting them.
 */
#include "base/platform/win/Archive.h"

#include <cstring>
#include <type_traits>

namespace {

// CP1252 bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined,
// which the platform maps to the control characters of the same value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes outside 0x80 to 0x9F equal their code point. 0x80 becomes U+20AC, while 0x81 has a 0 in
// the table and stays U+0081.
wchar_t WidenCp1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kCp1252High[byte - 0x80] != 0)
        return static_cast<wchar_t>(kCp1252High[byte - 0x80]);
    return static_cast<wchar_t>(byte);
}

// Searches the table backwards: U+20AC is entry 0 and gives 0x80, U+0081 meets the 0 at entry 1
// and gives 0x81. U+0080 gives '?', because entry 0 belongs to another character.
char NarrowCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (unsigned i = 0; i < 32; ++i) {
        if (kCp1252High[i] == 0 ? c == 0x80 + i : kCp1252High[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::wstring FromUtf16(const std::u16string& units)
{
    std::wstring text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The result needs a wchar_t
            // wider than 16 bits.
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            text.push_back(static_cast<wchar_t>(c));
            ++i;
        } else {
            text.push_back(static_cast<wchar_t>(u));
        }
    }
    return text;
}

} // namespace

const char* CArchiveException::what() const noexcept
{
    switch (m_cause) {
    case readOnly:
        return "archive: storing into an archive that loads";
    case writeOnly:
        return "archive: loading from an archive that stores";
    case endOfFile:
        return "archive: read past the end";
    case badIndex:
        return "archive: bad index";
    case badClass:
        return "archive: bad class";
    case badSchema:
        return "archive: bad schema";
    case bufferFull:
        return "archive: buffer full";
    // Also covers genericException, which AfxReadStringLength throws for a length above the cap.
    default:
        return "archive: malformed data";
    }
}

CArchive::CArchive(std::vector<std::uint8_t>& buffer, Mode mode) : m_mode(mode)
{
    if (mode == store) {
        m_out = &buffer;
        // Bytes already in the buffer belong to the caller: they are neither counted by
        // GetPosition nor flushed.
        m_startSize = buffer.size();
    } else {
        // The span is taken once, so the vector must not be resized while the archive loads from
        // it.
        m_in = std::span<const std::uint8_t>(buffer.data(), buffer.size());
    }
}

CArchive::CArchive(std::span<const std::uint8_t> bytes) : m_mode(load), m_in(bytes) {}

std::size_t CArchive::GetPosition() const
{
    // With 10 bytes in the buffer at the start, 100 flushed and 5 stored since, this is 100 + 15 -
    // 10 = 105.
    return IsStoring() ? m_flushed + m_out->size() - m_startSize : m_pos;
}

void CArchive::Flush()
{
    if (!IsStoring() || !m_sink || m_out->size() == m_startSize)
        return;
    // The sink gets its view before the buffer is cut, and the view ends with the resize below, so
    // a sink must copy or use the bytes within Append. If Append throws, the bytes stay in the
    // buffer and are not counted as flushed.
    m_sink->Append(std::span<const std::uint8_t>(m_out->data() + m_startSize, m_out->size() - m_startSize));
    m_flushed += m_out->size() - m_startSize;
    m_out->resize(m_startSize);
}

void CArchive::SetSink(CSink* sink)
{
    CheckStoring();
    // Does not flush first: bytes still in the buffer go to the new sink at the next Flush.
    m_sink = sink;
}

std::size_t CArchive::BytesLeft() const
{
    // Whatever advances m_pos checks the bytes left beforehand, so m_pos stays within m_in and the
    // subtraction cannot wrap.
    return IsLoading() ? m_in.size() - m_pos : 0;
}

bool CArchive::IsBufferEmpty() const
{
    return IsLoading() && m_pos == m_in.size();
}

void CArchive::CheckStoring() const
{
    if (!IsStoring())
        throw CArchiveException(CArchiveException::readOnly);
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
}

void CArchive::Put(const void* data, std::size_t count)
{
    // Must come first: m_out is null in a loading archive.
    CheckStoring();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_out->insert(m_out->end(), bytes, bytes + count);
}

void CArchive::Take(void* data, std::size_t count)
{
    CheckLoading();
    // Compares with the rest instead of adding count to m_pos, which could overflow. On a throw
    // neither m_pos nor the destination has changed.
    if (count > m_in.size() - m_pos)
        throw CArchiveException(CArchiveException::endOfFile);
    // memcpy must not get a null pointer even for zero bytes, and an empty span may hold one.
    if (count > 0)
        std::memcpy(data, m_in.data() + m_pos, count);
    m_pos += count;
}

// The fixed-size values go byte by byte straight into and out of the buffer: no call
// per value.
template <typename T> void CArchive::PutLE(T value)
{
    // Shifting the value instead of copying its memory keeps the stream the same whatever the
    // machine's byte order: the WORD 0x1234 goes out as 34 12.
    CheckStoring();
    using U = std::make_unsigned_t<T>;
    auto v = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        m_out->push_back(static_cast<std::uint8_t>(v & 0xFF));
        if constexpr (sizeof(T) > 1)
            v = static_cast<U>(v >> 8);
    }
}

template <typename T> T CArchive::TakeLE()
{
    CheckLoading();
    if (sizeof(T) > m_in.size() - m_pos)
        throw CArchiveException(CArchiveException::endOfFile);
    const std::uint8_t* bytes = m_in.data() + m_pos;
    m_pos += sizeof(T);
    using U = std::make_unsigned_t<T>;
    U v = 0;
    // Starts at the highest byte: 34 12 gives 0x12 first, then 0x1200 | 0x34 = 0x1234. Building
    // the value from bytes also avoids an unaligned access.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        if constexpr (sizeof(T) > 1)
            v = static_cast<U>(v << 8);
        v = static_cast<U>(v | bytes[i]);
    }
    return static_cast<T>(v);
}

UINT CArchive::Read(void* data, UINT count)
{
    CheckLoading();
    // Cutting count down to what is left keeps Take from throwing at the end of the data; the
    // result fits a UINT, as it is at most count.
    const std::size_t n = std::min<std::size_t>(count, BytesLeft());
    Take(data, n);
    return static_cast<UINT>(n);
}

void CArchive::Write(const void* data, UINT count)
{
    Put(data, count);
}

void CArchive::Reserve(std::size_t bytes)
{
    CheckStoring();
    if (m_sink)
        m_sink->Reserve(bytes);
    else
        m_out->reserve(m_out->size() + bytes);
}

CArchive& CArchive::operator<<(BYTE value)
{
    PutLE(value);
    return *this;
}

CArchive& CArchive::operator<<(WORD value)
{
    PutLE(value);
    return *this;
}

CArchive& CArchive::operator<<(SHORT value)
{
    PutLE(value);
    return *this;
}

CArchive& CArchive::operator<<(DWORD value)
{
    PutLE(value);
    return *this;
}

CArchive& CArchive::operator<<(LONG value)
{
    PutLE(value);
    return *this;
}

CArchive& CArchive::operator<<(long value)
{
    // The fixed type ties the stream to 8 bytes whatever the size of long; the matching operator>>
    // takes 8 bytes too.
    PutLE(static_cast<std::int64_t>(value));
    return *this;
}

CArchive& CArchive::operator<<(unsigned long value)
{
    PutLE(static_cast<std::uint64_t>(value));
    return *this;
}

CArchive& CArchive::operator<<(long long value)
{
    PutLE(static_cast<std::int64_t>(value));
    return *this;
}

CArchive& CArchive::operator<<(unsigned long long value)
{
    PutLE(static_cast<std::uint64_t>(value));
    return *this;
}

CArchive& CArchive::operator<<(float value)
{
    static_assert(sizeof(float) == 4);
    std::uint32_t bits;
    // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000 and goes
    // out as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    PutLE(bits);
    return *this;
}

CArchive& CArchive::operator<<(double value)
{
    static_assert(sizeof(double) == 8);
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutLE(bits);
    return *this;
}

CArchive& CArchive::operator<<(bool value)
{
    PutLE(static_cast<std::uint8_t>(value ? 1 : 0));
    return *this;
}

CArchive& CArchive::operator<<(char value)
{
    PutLE(static_cast<std::uint8_t>(value));
    return *this;
}

CArchive& CArchive::operator<<(const std::wstring& text)
{
    CheckStoring();
    // UTF-16 units, straight into the buffer: a code point above the BMP takes two.
    std::size_t units = text.size();
    // The length precedes the text, so the units are counted first. This must agree with the loop
    // below, or that loop would write past the resized buffer. "a" with U+1F600 counts 3; a value
    // above 0x10FFFF counts 1, since a single replacement unit is written for it.
    for (wchar_t wc : text)
        units += static_cast<char32_t>(wc) >= 0x10000 && static_cast<char32_t>(wc) <= 0x10FFFF ? 1 : 0;
    AfxWriteStringLength(*this, units, true);
    const std::size_t at = m_out->size();
    m_out->resize(at + 2 * units);
    // Taken after the resize, which may move the buffer.
    std::uint8_t* out = m_out->data() + at;
    const auto put = [&out](char16_t u) {
        *out++ = static_cast<std::uint8_t>(u & 0xFF);
        *out++ = static_cast<std::uint8_t>(u >> 8);
    };
    for (wchar_t wc : text) {
        const auto c = static_cast<char32_t>(wc);
        if (c < 0x10000) {
            put(static_cast<char16_t>(c));
        } else if (c <= 0x10FFFF) {
            // For U+1F600, v is 0xF600: the upper bits 0x3D give D83D, the lower ten bits 0x200
            // give DE00.
            const char32_t v = c - 0x10000;
            put(static_cast<char16_t>(0xD800 + (v >> 10)));
            put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            put(u'\uFFFD');
        }
    }
    return *this;
}

CArchive& CArchive::operator<<(const wchar_t* text)
{
    // std::wstring cannot be built from a null pointer, so null is replaced first.
    return *this << std::wstring(text != nullptr ? text : L"");
}

CArchive& CArchive::operator<<(const std::string& text)
{
    CheckStoring();
    AfxWriteStringLength(*this, text.size(), false);
    Put(text.data(), text.size());
    return *this;
}

CArchive& CArchive::operator>>(BYTE& value)
{
    value = TakeLE<BYTE>();
    return *this;
}

CArchive& CArchive::operator>>(WORD& value)
{
    value = TakeLE<WORD>();
    return *this;
}

CArchive& CArchive::operator>>(SHORT& value)
{
    value = TakeLE<SHORT>();
    return *this;
}

CArchive& CArchive::operator>>(DWORD& value)
{
    value = TakeLE<DWORD>();
    return *this;
}

CArchive& CArchive::operator>>(LONG& value)
{
    value = TakeLE<LONG>();
    return *this;
}

CArchive& CArchive::operator>>(long& value)
{
    value = static_cast<long>(TakeLE<std::int64_t>());
    return *this;
}

CArchive& CArchive::operator>>(unsigned long& value)
{
    value = static_cast<unsigned long>(TakeLE<std::uint64_t>());
    return *this;
}

CArchive& CArchive::operator>>(long long& value)
{
    value = TakeLE<std::int64_t>();
    return *this;
}

CArchive& CArchive::operator>>(unsigned long long& value)
{
    value = TakeLE<std::uint64_t>();
    return *this;
}

CArchive& CArchive::operator>>(float& value)
{
    const std::uint32_t bits = TakeLE<std::uint32_t>();
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

CArchive& CArchive::operator>>(double& value)
{
    const std::uint64_t bits = TakeLE<std::uint64_t>();
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

CArchive& CArchive::operator>>(bool& value)
{
    value = TakeLE<std::uint8_t>() != 0;
    return *this;
}

CArchive& CArchive::operator>>(char& value)
{
    value = static_cast<char>(TakeLE<std::uint8_t>());
    return *this;
}

CArchive& CArchive::operator>>(std::wstring& text)
{
    int charSize = 1;
    const std::uint64_t length = AfxReadStringLength(*this, charSize);
    // AfxReadStringLength checked that the units are there.
    const std::uint8_t* in = m_in.data() + m_pos;
    const auto count = static_cast<std::size_t>(length);
    // The position moves past the whole text at once; from here on the bytes are reached through
    // in.
    m_pos += count * static_cast<unsigned>(charSize);
    // One character per unit is the most a text can need; pairs need fewer, and the wide branch
    // cuts off the surplus at its end.
    text.resize(count);
    wchar_t* out = text.data();
    if (charSize == 2) {
        // UTF-16 units decoded in place: a surrogate pair gives one code point.
        const auto unit = [in](std::size_t i) { return static_cast<char16_t>(in[2 * i] | in[2 * i + 1] << 8); };
        for (std::size_t i = 0; i < count; ++i) {
            const char16_t u = unit(i);
            // The test of i + 1 against count comes before the access, so a high surrogate at the
            // end of the text is not paired with bytes of the next value.
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
                *out++ = static_cast<wchar_t>(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                              (unit(i + 1) - 0xDC00));
                ++i;
            } else {
                *out++ = static_cast<wchar_t>(u);
            }
        }
        text.resize(static_cast<std::size_t>(out - text.data()));
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = WidenCp1252(in[i]);
    }
    return *this;
}

CArchive& CArchive::operator>>(std::string& text)
{
    int charSize = 1;
    const std::uint64_t length = AfxReadStringLength(*this, charSize);
    if (charSize == 2) {
        // The length has passed the cap and the check against the bytes left, so a forged prefix
        // cannot cause a huge allocation here.
        std::u16string units(static_cast<std::size_t>(length), u'\0');
        for (char16_t& u : units)
            u = static_cast<char16_t>(TakeLE<std::uint16_t>());
        // Goes through code points so that a surrogate pair narrows to one '?', not two.
        const std::wstring wide = FromUtf16(units);
        text.clear();
        text.reserve(wide.size());
        for (wchar_t c : wide)
            text.push_back(NarrowCp1252(static_cast<char32_t>(c)));
    } else {
        text.assign(static_cast<std::size_t>(length), '\0');
        Take(text.data(), text.size());
    }
    return *this;
}

void AfxWriteStringLength(CArchive& archive, std::uint64_t length, bool unicode)
{
    // The prefix goes out in one write: at most the marker, FF, FFFF, FFFFFFFF and 8 bytes.
    std::uint8_t prefix[18];
    std::size_t size = 0;
    const auto put = [&prefix, &size](std::uint64_t value, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i)
            prefix[size++] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    if (unicode) {
        // Little-endian order turns 0xFFFE into FE FF, which completes the marker FF FE FF.
        put(0xFF, 1);
        put(0xFFFE, 2);
    }
    // Picks the shortest form, and each limit leaves out the values that announce another form.
    // 254 goes as FE, 255 as FF FF 00. 0xFFFE would read back as the wide marker in a word, so it
    // takes four bytes: FF FF FF FE FF 00 00.
    if (length < 0xFF) {
        put(length, 1);
    } else if (length < 0xFFFE) {
        put(0xFF, 1);
        put(length, 2);
    } else if (length < 0xFFFFFFFFu) {
        put(0xFF, 1);
        put(0xFFFF, 2);
        put(length, 4);
    } else {
        put(0xFF, 1);
        put(0xFFFF, 2);
        put(0xFFFFFFFFu, 4);
        put(length, 8);
    }
    archive.Write(prefix, static_cast<UINT>(size));
}

// Undoes AfxWriteStringLength: FF 2C 01 is a narrow text of 300 bytes, FF FE FF 03 a wide one of 3
// units. The archive is left at the first byte of the text.
std::uint64_t AfxReadStringLength(CArchive& archive, int& charSize)
{
    charSize = 1;
    BYTE byteLength = 0;
    archive >> byteLength;
    std::uint64_t length = byteLength;
    if (byteLength == 0xFF) {
        WORD wordLength = 0;
        archive >> wordLength;
        if (wordLength == 0xFFFE) {
            charSize = 2;
            archive >> byteLength;
            length = byteLength;
            // After the marker the length starts anew with its one-byte form. A word of 0xFFFE is
            // now a plain length, not a second marker.
            if (byteLength == 0xFF) {
                archive >> wordLength;
                length = wordLength;
            }
        } else {
            length = wordLength;
        }
        // Both forms meet here. For a short wide text byteLength holds the length itself, below
        // 0xFF, so no further bytes are taken.
        if (byteLength == 0xFF && wordLength == 0xFFFF) {
            DWORD dwordLength = 0;
            archive >> dwordLength;
            length = dwordLength;
            if (dwordLength == 0xFFFFFFFFu) {
                unsigned long long qwordLength = 0;
                archive >> qwordLength;
                length = qwordLength;
            }
        }
    }
    // Has to precede the multiplication below: a length of 0x8000000000000000 times 2 would wrap
    // to 0 and pass that check.
    if (length > CArchive::kMaxStringLength)
        throw CArchiveException(CArchiveException::genericException);
    // The wstring reader accesses the buffer directly and relies on this check. Length counts
    // characters of charSize bytes, so 3 wide units need 6 bytes.
    if (length * static_cast<std::uint64_t>(charSize) > archive.BytesLeft())
        throw CArchiveException(CArchiveException::endOfFile);
    return length;
}

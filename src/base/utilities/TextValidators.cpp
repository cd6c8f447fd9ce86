#include "base/utilities/TextValidators.h"

#include "base/platform/dbcommon/VDBConstants.h"
#include "base/utilities/TextConversion.h"

#include <cwctype>

namespace kez::utils {

namespace {

constexpr wchar_t kMessageSet[] = {L'"', L'$', L'\'', L';',      L'[',      L']',     L'`',
                                   L'{', L'|', L'}',  L'\u00A7', L'\u00B0', L'\u00B4'};

// The common out-parameters of one scan.
class Scan
{
public:
    Scan(std::wstring* corrected, std::size_t* firstOffending, std::set<wchar_t>* offending, wchar_t replacement)
        : m_corrected(corrected), m_first(firstOffending), m_offending(offending), m_replacement(replacement)
    {
        if (m_corrected)
            m_corrected->clear();
        if (m_first)
            *m_first = kNoPosition;
        if (m_offending)
            m_offending->clear();
    }

    // Whether the scan may stop at the first offending character.
    bool StopsEarly() const { return !m_corrected && !m_offending; }
    bool WantsCopy() const { return m_corrected != nullptr; }

    void Accept(wchar_t c)
    {
        if (m_corrected)
            *m_corrected += c;
    }
    void RecordIndex(std::size_t index)
    {
        if (m_first && *m_first == kNoPosition)
            *m_first = index;
    }
    void Offend(wchar_t c, std::size_t index)
    {
        RecordIndex(index);
        if (m_offending)
            m_offending->insert(c);
        if (m_corrected && m_replacement != L'0')
            *m_corrected += m_replacement;
    }
    std::size_t CopyLength() const { return m_corrected ? m_corrected->size() : 0; }

private:
    std::wstring* m_corrected;
    std::size_t* m_first;
    std::set<wchar_t>* m_offending;
    wchar_t m_replacement;
};

bool IsMessageOffending(wchar_t c)
{
    for (wchar_t bad : kMessageSet)
        if (c == bad)
            return true;
    return false;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// Scans with a per-character test; answers whether anything offended.
template <class Offending> bool ScanEach(const std::wstring& text, Scan& scan, Offending isOffending)
{
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (!isOffending(c)) {
            scan.Accept(c);
            continue;
        }
        any = true;
        scan.Offend(c, i);
        if (scan.StopsEarly())
            break;
    }
    return any;
}

} // namespace

bool IsValidMessageText(const std::wstring& text, std::wstring* corrected, std::size_t* firstOffending,
                        std::set<wchar_t>* offending, wchar_t replacement)
{
    Scan scan(corrected, firstOffending, offending, replacement);
    return ScanEach(text, scan, IsMessageOffending);
}

bool IsDigitsOnly(const std::wstring& text, std::wstring* corrected, std::size_t* firstOffending,
                  std::set<wchar_t>* offending, wchar_t replacement)
{
    Scan scan(corrected, firstOffending, offending, replacement);
    return !ScanEach(text, scan, [](wchar_t c) { return !std::iswdigit(static_cast<wint_t>(c)); });
}

bool IsValidDbName(const std::wstring& text, int mode, std::wstring* corrected, std::size_t* firstOffending,
                   std::set<wchar_t>* offending, wchar_t replacement)
{
    Scan scan(corrected, firstOffending, offending, replacement);
    bool valid = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const std::string utf8 = ToUtf8(std::wstring(1, c));
        const char firstByte = utf8.empty() ? '\0' : utf8[0];
        if (!CVDBConstants::IsValidDbNameChar(firstByte, mode)) {
            valid = false;
            scan.Offend(c, i);
            if (scan.StopsEarly())
                break;
            continue;
        }
        if (IsSeparator(c) && i > 0 && IsSeparator(text[i - 1])) {
            // A doubled separator: dropped, counted, not put into the set.
            valid = false;
            scan.RecordIndex(i);
            if (!scan.WantsCopy())
                break;
            continue;
        }
        scan.Accept(c);
    }
    return valid;
}

bool IsHexDigitsOnly(const std::wstring& text, std::wstring* corrected, std::size_t* firstOffending,
                     std::set<wchar_t>* offending, wchar_t replacement)
{
    if (firstOffending)
        *firstOffending = kNoPosition;
    if (offending)
        offending->clear();
    if (text.empty()) {
        if (corrected)
            corrected->clear();
        return false;
    }

    std::wstring out;
    bool unchanged = true;
    std::size_t first = kNoPosition;
    const auto record = [&](std::size_t index) {
        if (first == kNoPosition)
            first = index;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const std::size_t len = out.size();
        if (len == 8 || len == 13 || len == 18 || len == 23) {
            out += L'-';
            if (c == L'-')
                continue;
            unchanged = false;
        }
        if (IsHexDigit(c)) {
            out += c;
            continue;
        }
        unchanged = false;
        const bool opening = (c == L'{' || c == L'<' || c == L'[') && out.empty();
        const bool closing = (c == L'}' || c == L'>' || c == L']') && i + 1 == text.size();
        if (c == L'-' || c == L' ' || opening || closing)
            continue;
        record(corrected ? out.size() : i);
        if (offending)
            offending->insert(c);
        if (replacement != L'0')
            out += replacement;
    }
    if (out.size() > 36) {
        out.resize(36);
        unchanged = false;
        record(36);
    }
    if (firstOffending)
        *firstOffending = first;
    if (corrected)
        *corrected = out;
    return !unchanged;
}

} // namespace kez::utils

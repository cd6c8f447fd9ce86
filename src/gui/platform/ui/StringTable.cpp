/*
 * Answers texts by numeric id from a map that is filled out of an embedded tab-separated resource
 * the first time a lookup needs it. Every lookup goes through FindString, which copies the text
 * out of the shared map; LoadStringW cuts that copy to the caller's buffer, and
 * LoadStringWithDefault replaces a miss. The map is written only inside the once-guarded load, so
 * later readers need no lock.
 */
#include "gui/platform/ui/StringTable.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <map>
#include <mutex>

namespace kez::ui {

namespace {

// The table is part of the program; anything larger is not ours.
constexpr qint64 kMaxTableBytes = 4 * 1024 * 1024;

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Reads up to maxDigits hex digits from position i; -1 when there is none.
long ReadHex(const std::wstring& s, std::size_t& i, std::size_t maxDigits)
{
    long value = 0;
    std::size_t digits = 0;
    // The index stops just past the last digit taken, so the caller carries on from there. With
    // "41G" and two digits allowed, the value becomes 4, then 4 * 16 + 1 = 65, and G is left as
    // plain text.
    while (i < s.size() && digits < maxDigits && HexValue(s[i]) >= 0) {
        value = value * 16 + HexValue(s[i]);
        ++i;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

const std::map<UINT, std::wstring>& Table()
{
    static std::map<UINT, std::wstring> table;
    static std::once_flag once;
    // A file that cannot be opened or is too large still counts as loaded: the table stays empty,
    // every id is unknown, and no later call tries again.
    std::call_once(once, [] {
        QFile file(QStringLiteral(":/strings.tsv"));
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTableBytes)
            return;
        const QString all = QString::fromUtf8(file.readAll());
        for (const QString& rawLine : all.split(QLatin1Char('\n'))) {
            QString line = rawLine;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab <= 0)
                continue;
            bool ok = false;
            const uint id = line.left(tab).trimmed().toUInt(&ok);
            if (!ok)
                continue;
            std::wstring text;
            UnescapeTableText(line.mid(tab + 1).toStdWString(), text);
            // A later line with the same id replaces the earlier text.
            table[id] = std::move(text);
        }
    });
    return table;
}

} // namespace

bool UnescapeTableText(const std::wstring& escaped, std::wstring& text)
{
    text.clear();
    bool valid = true;
    for (std::size_t i = 0; i < escaped.size();) {
        const wchar_t c = escaped[i];
        // A backslash at the very end has nothing to escape; it is kept, and the text counts as
        // invalid.
        if (c != L'\\' || i + 1 >= escaped.size()) {
            valid = valid && c != L'\\';
            text += c;
            ++i;
            continue;
        }
        const std::size_t start = i;
        const wchar_t e = escaped[i + 1];
        i += 2;
        switch (e) {
        case L'n':
            text += L'\n';
            break;
        case L't':
            text += L'\t';
            break;
        case L'r':
            text += L'\r';
            break;
        case L'0':
            text += L'\0';
            break;
        case L'\\':
        case L'"':
        case L'\'':
        case L'?':
            text += e;
            break;
        case L'x':
        case L'u': {
            const long value = ReadHex(escaped, i, e == L'x' ? 2 : 4);
            if (value < 0) {
                valid = false;
                // No digit was read, so i stands two past start and just the backslash and its
                // letter are kept.
                text.append(escaped, start, i - start);
            } else {
                text += static_cast<wchar_t>(value);
            }
            break;
        }
        default:
            valid = false;
            text.append(escaped, start, 2);
            break;
        }
    }
    return valid;
}

std::optional<std::wstring> FindString(UINT uID)
{
    const auto& table = Table();
    const auto it = table.find(uID);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

std::wstring LoadStringWithDefault(UINT uID, const std::wstring& defaultText)
{
    std::optional<std::wstring> text = FindString(uID);
    return text ? *text : defaultText;
}

} // namespace kez::ui

int LoadStringW(UINT uID, LPWSTR lpBuffer, int nBufferMax)
{
    const std::optional<std::wstring> text = kez::ui::FindString(uID);
    // The length query comes before the test for a negative size, so a null buffer gets the full
    // length whatever nBufferMax is.
    if (nBufferMax == 0 || lpBuffer == nullptr)
        return text ? static_cast<int>(text->size()) : 0;
    if (nBufferMax < 0)
        return 0;
    if (!text) {
        lpBuffer[0] = L'\0';
        return 0;
    }
    // One place is kept for the terminator: "Hello" into a buffer of 4 gives "Hel" and the answer
    // 3; a buffer of 1 gets the terminator alone.
    const std::size_t copied = std::min(text->size(), static_cast<std::size_t>(nBufferMax - 1));
    text->copy(lpBuffer, copied);
    lpBuffer[copied] = L'\0';
    return static_cast<int>(copied);
}

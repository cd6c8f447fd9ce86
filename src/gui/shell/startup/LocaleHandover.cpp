#include "gui/shell/startup/LocaleHandover.h"

#include <QString>

namespace kez::shell {

namespace {

std::wstring ToWide(const QString& text)
{
    return text.toStdWString();
}

// Qt's pictures use "AP"/"ap"/"A"/"a" for the marker and "'" for literals as the platform
// does; the day, month, year, hour, minute and second letters mean the same.
std::wstring ToPlatformPicture(const QString& qtPicture)
{
    std::wstring out;
    const std::wstring in = qtPicture.toStdWString();
    bool quoted = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const wchar_t c = in[i];
        if (c == L'\'') {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (!quoted && (c == L'A' || c == L'a')) {
            if (i + 1 < in.size() && (in[i + 1] == L'P' || in[i + 1] == L'p'))
                ++i;
            out += L"tt";
            continue;
        }
        if (!quoted && (c == L'z' || c == L't'))
            continue; // milliseconds and the time zone have no platform letter
        out += c;
    }
    // A zone or milliseconds dropped at the end may leave a separator behind.
    while (!out.empty() && (out.back() == L' ' || out.back() == L'.'))
        out.pop_back();
    return out;
}

std::wstring FirstSeparator(const std::wstring& picture, const wchar_t* letters, const wchar_t* fallback)
{
    const std::size_t start = picture.find_first_of(letters);
    if (start == std::wstring::npos)
        return fallback;
    const std::size_t end = picture.find_first_not_of(letters, start);
    if (end == std::wstring::npos)
        return fallback;
    const std::size_t next = picture.find_first_of(letters, end);
    return next == std::wstring::npos ? std::wstring(fallback) : picture.substr(end, next - end);
}

} // namespace

kez::win::LocaleRecord LocaleRecordFromQLocale(const QLocale& locale)
{
    kez::win::LocaleRecord record;
    record.decimalSeparator = ToWide(locale.decimalPoint());
    record.thousandSeparator = ToWide(locale.groupSeparator());
    record.negativeSign = ToWide(locale.negativeSign());
    record.positiveSign.clear();
    record.shortDate = ToPlatformPicture(locale.dateFormat(QLocale::ShortFormat));
    record.longDate = ToPlatformPicture(locale.dateFormat(QLocale::LongFormat));
    record.timeFormat = ToPlatformPicture(locale.timeFormat(QLocale::LongFormat));
    record.shortTime = ToPlatformPicture(locale.timeFormat(QLocale::ShortFormat));
    record.dateSeparator = FirstSeparator(record.shortDate, L"dMy", L"/");
    record.timeSeparator = FirstSeparator(record.shortTime, L"hHm", L":");
    if (!locale.amText().isEmpty())
        record.am = ToWide(locale.amText());
    if (!locale.pmText().isEmpty())
        record.pm = ToWide(locale.pmText());
    return record;
}

void HandOverSystemLocale()
{
    kez::win::SetLocaleRecord(LocaleRecordFromQLocale(QLocale::system()));
}

} // namespace kez::shell

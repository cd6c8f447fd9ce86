/*
 * Checks that a QLocale is turned into a locale record with the separators and time picture
 * expected for US English and for German, one table row per locale.
 */
#include "gui/shell/startup/LocaleHandover.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleHandover, TakesSeparatorsAndPicturesFromQt)
{
    struct Case
    {
        const char* locale;
        const wchar_t* decimal;
        const wchar_t* group;
        const wchar_t* time;
        const wchar_t* dateSeparator;
    };
    for (const Case& c :
         {Case{"en_US", L".", L",", L"h:mm:ss tt", L"/"}, Case{"de_DE", L",", L".", L"HH:mm:ss", L"."}}) {
        // The locale is built from its name, so the expected values do not depend on the language
        // settings of the machine that runs the test.
        const kez::win::LocaleRecord record =
            kez::shell::LocaleRecordFromQLocale(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(record.decimalSeparator, c.decimal) << c.locale;
        EXPECT_EQ(record.thousandSeparator, c.group) << c.locale;
        EXPECT_EQ(record.timeFormat, c.time) << c.locale;
        EXPECT_EQ(record.dateSeparator, c.dateSeparator) << c.locale;
        EXPECT_EQ(record.timeSeparator, L":") << c.locale;
        // The picture letters are the platform's: no Qt marker letters are left over.
        EXPECT_EQ(record.shortTime.find(L"AP"), std::wstring::npos) << c.locale;
    }
}

} // namespace

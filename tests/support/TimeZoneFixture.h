#pragma once

// A test fixture that fixes the time zone (a POSIX rule) and the user's conventions
// (English defaults unless a case sets others) and starts each case with an empty
// error-report record; everything is restored afterwards.

#include "base/platform/win/Locale.h"
#include "base/utilities/LocaleInfo.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "support/LocaleRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace kez::test {

class TimeZoneFixture : public ::testing::Test
{
protected:
    // Central European time: summer time from the last Sunday of March, 02:00 local.
    static constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            m_savedTz = tz;
        SetTimeZone("UTC0");
        UseLocale(kez::win::LocaleRecord{});
        ForgetReports();
    }

    void TearDown() override
    {
        kez::win::ResetLocaleRecord();
        CLocaleInfo::Instance(CLocaleInfo::eDelete);
        if (m_savedTz)
            setenv("TZ", m_savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        ForgetReports();
    }

    static void SetTimeZone(const char* rule)
    {
        setenv("TZ", rule, 1);
        tzset();
    }

    static void UseLocale(const kez::win::LocaleRecord& record)
    {
        kez::win::SetLocaleRecord(record);
        CLocaleInfo::Instance(CLocaleInfo::eDelete);
    }

    static kez::win::LocaleRecord German() { return GermanLocale(); }

    static void ForgetReports()
    {
        KezDebug::GetRecordingErrorReportUi().Reset();
        KezDebug::GetRecordingErrorReportUi().SetEcho(false);
        KezDebug::ResetReportStateForTests();
    }

    static std::size_t ReportCount() { return KezDebug::GetRecordingErrorReportUi().GetReportCount(); }
    static KezDebug::SErrorReport LastReport() { return KezDebug::GetRecordingErrorReportUi().GetLastReport().report; }

private:
    std::optional<std::string> m_savedTz;
};

} // namespace kez::test

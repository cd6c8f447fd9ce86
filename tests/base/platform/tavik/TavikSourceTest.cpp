#include "base/platform/tavik/TavikSource.h"
#include "base/platform/tavik/TavikSourceWriter.h"

#include "base/platform/win/Text.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace kez::tavik {
namespace {

using TalmoQZImporterWrapper::EImportTestError;

TEST(TavikSourceOpen, WrittenSourceOpensAndCounts)
{
    const auto file = test::TestEnvironment::MakeTempDir("tavik") / "source.db";
    std::wstring error;
    SSourceSpec spec;
    spec.elements = 10;
    ASSERT_TRUE(WriteSqliteSource(file, spec, error)) << win::WideToUtf8(error);
    CTavikSource source;
    ASSERT_EQ(source.Open(SqliteOdbcConnection(file), error), TalmoQZImporterWrapper::eImportReady);
    TalmoQZImporterWrapper::TableList tables;
    ASSERT_TRUE(source.CountTables(false, tables, error));
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[1].second, 10);
}

} // namespace
} // namespace kez::tavik

#include "base/journal/JournalRow.h"

#include "base/abstractdata/ADpMTString.h"
#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/RowSysAlert.h"
#include "base/abstractdata/RowSysApplication.h"
#include "base/abstractdata/SysJournalEntry.h"
#include "base/deploy/xml/DeployTaskJournalWriter.h"
#include "base/journal/JournalEntryTexts.h"
#include "base/serverdata/VQZServersData.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"

#include "base/serverdata/ServerDataTestSupport.h"
#include "support/DropSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const CUUID kOtherApplication("0B0D1C43-9A7E-4C1A-8E6B5A2F3C4D5E6F");
const CUUID kJournalRowSystem("A88B81C4-F368-49F8-8237C576EF79629D");
constexpr std::int64_t kDate = 1'767'225'600;

std::wstring DeployTaskPayload()
{
    SDeployTaskFinishedData summary;
    summary.taskName = L"Nightly mirror";
    summary.taskStatus = 2;
    return WriteDeployTaskFinishedDataToXml(summary);
}

std::wstring DisplayText(const std::wstring& text)
{
    std::wstring display;
    return NVXMLStringTranslator::Translate(text, display) ? display : text;
}

std::wstring ValueText(const KezAD::ADBase* value)
{
    std::wstring text;
    return KezAD::GetText(value, text);
}

class JournalRowTest : public kez::test::serverdata::ServerCachesFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerCachesFixture::SetUp());
        // The server journals the fixture's own login; the cases see their entries alone.
        Run("DELETE FROM [sys_Journal]");
        Insert(CRowSysApplication(),
               {{KezDbDB::eDataTypeUUID, CRowSysApplication::eColApplicationID, Uuid(Deploy())},
                {KezDbDB::eDataTypeText, CRowSysApplication::eColName, Text("Deploy agents")}},
               "ApplicationID = " + Uuid(Deploy()));
        Insert(CRowSysAlert(),
               {{KezDbDB::eDataTypeShort, CRowSysAlert::eColLevel, "10"},
                {KezDbDB::eDataTypeUUID, CRowSysAlert::eColApplicationID, Uuid(Deploy())},
                {KezDbDB::eDataTypeText, CRowSysAlert::eColSubject, Text("Task finished")},
                {KezDbDB::eDataTypeText, CRowSysAlert::eColDescription, Text("A task ended")}},
               "Level = 10 AND ApplicationID = " + Uuid(Deploy()));
        m_registry = std::make_unique<CVQZServersData>();
        m_previous = KezServerData::SetServersData(m_registry.get());
        m_registry->AddServer(m_id, m_server->GetServerVersion(false), 0, 1);
    }
    void TearDown() override
    {
        KezServerData::SetServersData(m_previous);
        m_registry.reset();
        ServerCachesFixture::TearDown();
    }

    static const CUUID& Deploy() { return CDBTask::DeployTaskApplicationID(); }

    void Write(const CUUID& application, std::int16_t level, const CUUID& system, const std::wstring& data)
    {
        SSysJournalEntry entry;
        entry.date = kDate;
        entry.applicationId = application;
        entry.alertLevel = level;
        entry.systemId = system;
        entry.data = data;
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(WriteSysJournalEntry(m_server.get(), entry, error)) << error.GetText();
    }

    // The entries, oldest first, with the given columns.
    CVDBResult Select(const std::string& columns, CVDBResultInfo& info)
    {
        return Run("SELECT " + columns + " FROM [sys_Journal]", &info);
    }

    std::unique_ptr<CJournalRow> FirstRow(const std::string& columns, bool translate, bool key = true)
    {
        CVDBResultInfo info;
        const CVDBResult rows = Select(columns, info);
        EXPECT_FALSE(rows.empty());
        if (rows.empty())
            return nullptr;
        return std::make_unique<CJournalRow>(m_id, &m_serverName, rows.front(), info, translate, key);
    }

    static constexpr const char* kAllColumns = "[Date],[ApplicationID],[AlertLevel],[SystemID],[Data]";

    std::wstring m_serverName{L"Studio"};
    std::unique_ptr<CVQZServersData> m_registry;
    CVQZServersData* m_previous = nullptr;
};

TEST_F(JournalRowTest, ResultRowsCarryTheEntryAndTheCachedNames)
{
    ASSERT_NO_FATAL_FAILURE(Write(Deploy(), 10, kJournalRowSystem, DeployTaskPayload()));
    CVDBResultInfo info;
    const CVDBResult rows = Select(kAllColumns, info);
    ASSERT_EQ(rows.size(), 1u);

    for (const bool translate : {true, false}) {
        for (const bool key : {true, false}) {
            SCOPED_TRACE(testing::Message() << "translate " << translate << ", key " << key);
            const CJournalRow row(m_id, &m_serverName, rows.front(), info, translate, key);
            EXPECT_EQ(row.GetRowUUID(), key ? rows.front().front().GetUUIDRow() : CUUID());
            EXPECT_EQ(row.GetColumn<CTimeVQZA>(CJournalRow::eColDate).GetTime(), kDate);
            EXPECT_EQ(row.GetColumn<CUUID>(CJournalRow::eColApplicationID), Deploy());
            EXPECT_EQ(row.GetColumn<short>(CJournalRow::eColAlertLevel), 10);
            EXPECT_EQ(row.GetColumn<CUUID>(CJournalRow::eColSystemID), kJournalRowSystem);
            EXPECT_EQ(ValueText(row.FindValue(CJournalRow::eColApplicationName)), L"Deploy agents");
            EXPECT_EQ(ValueText(row.FindValue(CJournalRow::eColAlertSubject)), L"Task finished");
            EXPECT_EQ(ValueText(row.FindValue(CJournalRow::eColServer)), L"Studio");
            EXPECT_EQ(row.GetServerId(), m_id);
            ASSERT_NE(row.GetData(), nullptr);
            EXPECT_EQ(*row.GetData(), translate ? DisplayText(DeployTaskPayload()) : DeployTaskPayload());
        }
    }
    const CJournalRow row(m_id, &m_serverName, rows.front(), info, false, true);
    const auto* name = KezAD::ADCast<ADpMT<std::wstring>>(row.FindValue(CJournalRow::eColApplicationName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Get(), CVQZServersData::GetpApplicationName(m_id, CVRowSysApplicationPrimaryKey(Deploy())))
        << "a reference into the cache, not a copy";
    std::unique_ptr<CRow> clone(row.Clone());
    EXPECT_EQ(*clone, row);
}

TEST_F(JournalRowTest, RowsBuiltWithNamesReferToTheSameCachedNames)
{
    ASSERT_NO_FATAL_FAILURE(Write(Deploy(), 10, kJournalRowSystem, DeployTaskPayload()));
    ASSERT_NO_FATAL_FAILURE(Write(kOtherApplication, 20, CUUID(), L"plain text"));
    ASSERT_NO_FATAL_FAILURE(Write(Deploy(), 10, kJournalRowSystem, DeployTaskPayload()));
    CVDBResultInfo info;
    const CVDBResult rows = Select(kAllColumns, info);
    ASSERT_EQ(rows.size(), 3u);
    CJournalRowNames names;
    std::vector<std::unique_ptr<CJournalRow>> built;
    for (const CVDBRow& row : rows)
        built.push_back(std::make_unique<CJournalRow>(m_id, &m_serverName, row, info, false, true, &names));
    const auto reference = [](const CJournalRow& row, unsigned int column) {
        const auto* holder = KezAD::ADCast<ADpMT<std::wstring>>(row.FindValue(column));
        return holder ? holder->Get() : nullptr;
    };
    EXPECT_EQ(reference(*built[0], CJournalRow::eColApplicationName),
              CVQZServersData::GetpApplicationName(m_id, CVRowSysApplicationPrimaryKey(Deploy())));
    EXPECT_EQ(reference(*built[0], CJournalRow::eColAlertSubject),
              CVQZServersData::GetpAlertSubject(m_id, CVRowSysAlertPrimaryKey(Deploy(), 10)));
    for (const unsigned int column : {CJournalRow::eColApplicationName, CJournalRow::eColAlertSubject}) {
        SCOPED_TRACE(column);
        EXPECT_NE(reference(*built[0], column), nullptr);
        EXPECT_EQ(reference(*built[2], column), reference(*built[0], column));
        EXPECT_EQ(reference(*built[1], column), nullptr) << "not known: null for this row";
    }
    EXPECT_EQ(ValueText(built[2]->FindValue(CJournalRow::eColAlertSubject)), L"Task finished");
    EXPECT_EQ(names.GetAlertSubject(m_id, kOtherApplication, 20), nullptr);
}

TEST_F(JournalRowTest, UnknownApplicationsAndLevelsGiveNullReferences)
{
    ASSERT_NO_FATAL_FAILURE(Write(kOtherApplication, 20, CUUID(), L"plain text"));
    const auto row = FirstRow(kAllColumns, true);
    ASSERT_NE(row, nullptr);
    for (const unsigned int column : {CJournalRow::eColApplicationName, CJournalRow::eColAlertSubject}) {
        SCOPED_TRACE(column);
        ASSERT_TRUE(row->HasColumn(column));
        const auto* reference = KezAD::ADCast<ADpMT<std::wstring>>(row->FindValue(column));
        EXPECT_TRUE(reference == nullptr || reference->Get() == nullptr);
    }
    EXPECT_TRUE(row->HasColumn(CJournalRow::eColSystemID));
    EXPECT_TRUE(row->FindValue(CJournalRow::eColSystemID)->IsNull());
    ASSERT_NE(row->GetData(), nullptr);
    EXPECT_EQ(*row->GetData(), L"plain text") << "no payload: kept as it is";
}

TEST_F(JournalRowTest, PayloadsMentioningTheApplicationButNotXmlGiveEmptyData)
{
    ASSERT_NO_FATAL_FAILURE(Write(Deploy(), 20, CUUID(), L"KEZApplication <broken"));
    const auto built = FirstRow(kAllColumns, true);
    ASSERT_NE(built, nullptr);
    ASSERT_TRUE(built->HasColumn(CJournalRow::eColData));
    EXPECT_FALSE(built->FindValue(CJournalRow::eColData)->IsNull()) << "translated in place: empty, not null";
    EXPECT_EQ(*built->GetData(), L"");

    const auto fetched = FirstRow("[Date],[ApplicationID],[AlertLevel]", false);
    ASSERT_NE(fetched, nullptr);
    EXPECT_TRUE(CJournalRow::ReadDataFromDbAndAddOrSetIt(fetched.get(), *m_server, true));
    ASSERT_TRUE(fetched->HasColumn(CJournalRow::eColData));
    EXPECT_TRUE(fetched->FindValue(CJournalRow::eColData)->IsNull()) << "an empty display text is no value";
}

TEST_F(JournalRowTest, PayloadsAreFetchedOnDemand)
{
    ASSERT_NO_FATAL_FAILURE(Write(Deploy(), 10, kJournalRowSystem, DeployTaskPayload()));
    const std::string withoutData = "[Date],[ApplicationID],[AlertLevel],[SystemID]";

    const struct
    {
        const char* name;
        bool selectData;
        bool onlyWhenMissing;
        std::wstring data; // what column 7 holds afterwards
    } cases[] = {
        {"missing: the display text", false, true, DisplayText(DeployTaskPayload())},
        {"missing, always: the display text", false, false, DisplayText(DeployTaskPayload())},
        {"present, only when missing: kept", true, true, L"kept"},
        {"present, always: the stored text", true, false, DeployTaskPayload()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = FirstRow(c.selectData ? kAllColumns : withoutData, false);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->HasColumn(CJournalRow::eColData), c.selectData);
        if (c.selectData)
            row->SetValue(CJournalRow::eColData, AD<std::wstring>(L"kept"));
        EXPECT_TRUE(CJournalRow::ReadDataFromDbAndAddOrSetIt(row.get(), *m_server, c.onlyWhenMissing));
        ASSERT_NE(row->GetData(), nullptr);
        EXPECT_EQ(*row->GetData(), c.data);
    }

    CJournalRow keyless{CUUID()};
    EXPECT_FALSE(CJournalRow::ReadDataFromDbAndAddOrSetIt(&keyless, *m_server, true)) << "no row UUID";
    EXPECT_FALSE(keyless.HasColumn(CJournalRow::eColData));
    CJournalRow unknown(kJournalRowSystem);
    EXPECT_FALSE(CJournalRow::ReadDataFromDbAndAddOrSetIt(&unknown, *m_server, true)) << "no such entry";
    EXPECT_FALSE(unknown.HasColumn(CJournalRow::eColData));
    EXPECT_FALSE(CJournalRow::ReadDataFromDbAndAddOrSetIt(nullptr, *m_server, true));
    CKezDbI closed;
    const auto row = FirstRow(withoutData, false);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(CJournalRow::ReadDataFromDbAndAddOrSetIt(row.get(), closed, true)) << "no valid session";
}

TEST_F(JournalRowTest, APayloadIsFetchedOverASessionThatIsReestablishedFirst)
{
    ASSERT_NO_FATAL_FAILURE(Write(Deploy(), 10, kJournalRowSystem, DeployTaskPayload()));
    CKezDbI admin;
    ASSERT_TRUE(admin.openServer(m_server.get()));
    ASSERT_TRUE(admin.Login("Administrator", kez::test::kAdminPassword)) << admin.GetLastErrorStr();
    const auto row = FirstRow("[Date],[ApplicationID],[AlertLevel],[SystemID]", false);
    ASSERT_NE(row, nullptr);
    std::string problem;
    ASSERT_TRUE(kez::test::DropSession(admin, *m_server, problem)) << problem;

    EXPECT_TRUE(CJournalRow::ReadDataFromDbAndAddOrSetIt(row.get(), *m_server, true)) << m_server->GetLastErrorStr();
    ASSERT_NE(row->GetData(), nullptr);
    EXPECT_EQ(*row->GetData(), DisplayText(DeployTaskPayload()));
    EXPECT_TRUE(m_server->IsValid());
}

TEST_F(JournalRowTest, RecordsFollowTheRow)
{
    ASSERT_NO_FATAL_FAILURE(Write(Deploy(), 10, kJournalRowSystem, DeployTaskPayload()));
    const auto row = FirstRow("[Date],[ApplicationID],[AlertLevel],[SystemID]", false);
    ASSERT_NE(row, nullptr);

    SVSysJournalData record;
    record.Data = "left alone";
    row->GetAsVSysJournalData(record);
    EXPECT_EQ(record.Date.sec(), kDate);
    EXPECT_EQ(record.ApplicationID, Deploy());
    EXPECT_EQ(record.AlertLevel, 10);
    EXPECT_EQ(record.SystemID, kJournalRowSystem);
    EXPECT_EQ(record.Data, "left alone") << "no payload and no session";

    row->GetAsVSysJournalData(record, m_server.get());
    EXPECT_EQ(record.Data, kez::utils::ToUtf8(DisplayText(DeployTaskPayload())));
}

// A record whose payload was to be read and could not be is no copy of the entry: the caller
// learns it, whatever made the read fail.
TEST_F(JournalRowTest, RecordsSayWhenThePayloadCouldNotBeRead)
{
    ASSERT_NO_FATAL_FAILURE(Write(Deploy(), 10, kJournalRowSystem, DeployTaskPayload()));
    const auto withoutData = FirstRow("[Date],[ApplicationID],[AlertLevel],[SystemID]", false);
    const auto withData = FirstRow(kAllColumns, false);
    ASSERT_NE(withoutData, nullptr);
    ASSERT_NE(withData, nullptr);
    // Another row without payload: the read of the first adds its payload.
    const auto alsoWithoutData = FirstRow("[Date],[ApplicationID],[AlertLevel]", false);
    ASSERT_NE(alsoWithoutData, nullptr);
    CJournalRow keyless{CUUID()};
    CJournalRow unknown(kJournalRowSystem);
    CKezDbI closed;
    const struct
    {
        const char* name;
        CJournalRow* row;
        CKezDbI* session;
        bool read;
    } cases[] = {
        {"no session asks for nothing", withoutData.get(), nullptr, true},
        {"the payload is read", withoutData.get(), m_server.get(), true},
        {"the row has its payload", withData.get(), &closed, true},
        {"no such entry", &unknown, m_server.get(), false},
        {"no row UUID", &keyless, m_server.get(), false},
        {"no valid session", alsoWithoutData.get(), &closed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SVSysJournalData record;
        EXPECT_EQ(c.row->GetAsVSysJournalData(record, c.session), c.read);
    }
}

TEST(JournalRowRecordTest, RecordConstructorKeepsWholeSecondsAndEmptyValues)
{
    const std::wstring server = L"Studio";
    const struct
    {
        const char* name;
        CUUID system;
        std::string data;
        std::int64_t date;
    } cases[] = {
        {"empty data, no system", CUUID(), "", kDate},
        {"payload and system, a date beyond 31 bits", kJournalRowSystem, kez::utils::ToUtf8(DeployTaskPayload()),
         4'102'444'800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SVSysJournalData in;
        in.ApplicationID = kOtherApplication;
        in.SystemID = c.system;
        in.AlertLevel = 20;
        in.Data = c.data;
        in.Date = ACE_Time_Value(c.date, 750000);
        const CJournalRow row(7, &server, in);

        EXPECT_EQ(row.GetRowUUID(), CUUID());
        EXPECT_TRUE(row.HasColumn(CJournalRow::eColSystemID));
        EXPECT_EQ(row.FindValue(CJournalRow::eColSystemID)->IsNull(), c.system.IsNull());
        ASSERT_NE(row.GetData(), nullptr) << "always present";
        EXPECT_EQ(*row.GetData(), kez::utils::NarrowToWide(c.data)) << "not translated";
        EXPECT_TRUE(row.HasColumn(CJournalRow::eColApplicationName));
        EXPECT_TRUE(row.HasColumn(CJournalRow::eColAlertSubject));
        EXPECT_EQ(row.GetServerId(), 7);

        CJournalRow copy(row);
        SVSysJournalData out;
        copy.GetAsVSysJournalData(out);
        EXPECT_EQ(out.Date, ACE_Time_Value(c.date)) << "microseconds are dropped";
        EXPECT_EQ(out.ApplicationID, in.ApplicationID);
        EXPECT_EQ(out.SystemID, in.SystemID);
        EXPECT_EQ(out.AlertLevel, in.AlertLevel);
        EXPECT_EQ(out.Data, in.Data);
    }
}

TEST(JournalRowRecordTest, NamesNeedTheirColumnsAndExistingColumnsAreKept)
{
    CJournalRow row{CUUID()};
    EXPECT_EQ(row.GetServerId(), 0) << "the key constructor names no server";
    EXPECT_EQ(row.AddApplicationName(), nullptr);
    EXPECT_NE(KezDebug::GetLastReportText().find(L"You must call 'AddApplicationID' before 'AddApplicationName'!"),
              std::wstring::npos);
    EXPECT_FALSE(row.HasColumn(CJournalRow::eColApplicationName));

    row.AddApplicationID(kOtherApplication);
    EXPECT_EQ(row.AddAlertSubject(), nullptr);
    EXPECT_NE(KezDebug::GetLastReportText().find(L"You must call 'AddAlertLevel' before 'AddAlertSubject'!"),
              std::wstring::npos);
    EXPECT_FALSE(row.HasColumn(CJournalRow::eColAlertSubject));

    const KezAD::ADBase* name = row.AddApplicationName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(row.AddApplicationName(), name) << "an existing column is kept";
    row.AddApplicationID(CDBTask::DeployTaskApplicationID());
    EXPECT_EQ(row.GetColumn<CUUID>(CJournalRow::eColApplicationID), kOtherApplication);
    EXPECT_FALSE(row.TranslateData()) << "no column 7";
    std::unique_ptr<CRow> fresh(row.CreateNew());
    ASSERT_NE(dynamic_cast<CJournalRow*>(fresh.get()), nullptr);
    EXPECT_EQ(static_cast<CJournalRow*>(fresh.get())->GetRowUUID(), CUUID());
}

TEST(ServerInfoValueTest, TextOrderAndEquality)
{
    const std::wstring alpha = L"alpha";
    const std::wstring beta = L"beta";
    const std::wstring alphaCopy = L"alpha";
    const AD<SServerInfo> none{};
    const AD<SServerInfo> idOnly(SServerInfo{3, nullptr});
    const AD<SServerInfo> idOnlyToo(SServerInfo{3, nullptr});
    const AD<SServerInfo> threeAlpha(SServerInfo{3, &alpha});
    const AD<SServerInfo> threeAlphaCopy(SServerInfo{3, &alphaCopy});
    const AD<SServerInfo> threeBeta(SServerInfo{3, &beta});
    const AD<SServerInfo> twoBeta(SServerInfo{2, &beta});
    const AD<short> other(short{3});

    std::wstring text;
    EXPECT_EQ(none.GetText(text), L"N/A");
    EXPECT_EQ(idOnly.GetText(text), L"N/A");
    EXPECT_EQ(threeAlpha.GetText(text), L"alpha");

    const struct
    {
        const char* name;
        const KezAD::ADBase& a;
        const KezAD::ADBase& b;
        bool less;
        bool equal;
    } cases[] = {
        {"two without a name", idOnly, idOnlyToo, false, true},
        {"no name before a name", idOnly, threeAlpha, true, false},
        {"a name after no name", threeAlpha, idOnly, false, false},
        {"same names in other strings", threeAlpha, threeAlphaCopy, false, true},
        {"names in order", threeAlpha, threeBeta, true, false},
        {"id first", twoBeta, threeAlpha, true, false},
        {"null counts as id 0", none, twoBeta, true, false},
        {"another type", threeAlpha, other, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.IsLess(c.b), c.less);
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal);
    }
}

TEST(ServerInfoValueTest, StreamsAreRefused)
{
    const std::wstring alpha = L"alpha";
    const AD<SServerInfo> value(SServerInfo{3, &alpha});
    std::wostringstream out;
    value.Write(out);
    EXPECT_EQ(out.str(), L"");
    EXPECT_NE(KezDebug::GetLastReportText().find(L"Streamout out from SServerInfo is NOT supported!"),
              std::wstring::npos);

    AD<SServerInfo> read(SServerInfo{3, &alpha});
    std::wistringstream in(L"3 alpha");
    read.Read(in);
    EXPECT_NE(KezDebug::GetLastReportText().find(L"Streamin in to SServerInfo is NOT supported!"), std::wstring::npos);
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_EQ(read.Get()->m_usServerId, 0);
    EXPECT_EQ(read.Get()->m_pServerName, nullptr);
}

} // namespace

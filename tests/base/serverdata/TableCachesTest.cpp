// The caches of server tables (alerts, applications, add-on template groups and templates)
// against the embedded server: loads, look-ups, and the row notifications of their tables.

#include "ServerDataTestSupport.h"

#include "base/abstractdata/RowSysAddOnTemplate.h"
#include "base/abstractdata/RowSysAddOnTemplateGroup.h"
#include "base/abstractdata/RowSysAlert.h"
#include "base/abstractdata/RowSysApplication.h"
#include "base/serverdata/VQZServerDataAddOnTemplateGroups.h"
#include "base/serverdata/VQZServerDataAddOnTemplates.h"
#include "base/serverdata/VQZServerDataAlerts.h"
#include "base/serverdata/VQZServerDataApplications.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using SUpdate = CKezDbI::SUpdateInDBEngine;

const CUUID kJournal("49DEE533-C6FB-4837-9841B0BF403E0C89");
const CUUID kTavik("2E79C5CD-D4BE-47F9-B479E38C2C529587");
// The smallest document the server takes as a template's Data.
constexpr const char* kTemplateDocument = "<kez-addon-template version=\"1\"/>";

class TableCachesTest : public kez::test::serverdata::ServerCachesFixture
{
protected:
    CUUID AddApplication(const CUUID& id, const std::string& name)
    {
        return Insert(CRowSysApplication(),
                      {{KezDbDB::eDataTypeUUID, CRowSysApplication::eColApplicationID, Uuid(id)},
                       {KezDbDB::eDataTypeText, CRowSysApplication::eColName, Text(name)}},
                      "ApplicationID = " + Uuid(id));
    }
    CUUID AddAlert(const CUUID& application, int level, const std::string& subject)
    {
        return Insert(CRowSysAlert(),
                      {{KezDbDB::eDataTypeShort, CRowSysAlert::eColLevel, std::to_string(level)},
                       {KezDbDB::eDataTypeUUID, CRowSysAlert::eColApplicationID, Uuid(application)},
                       {KezDbDB::eDataTypeText, CRowSysAlert::eColSubject, Text(subject)},
                       {KezDbDB::eDataTypeText, CRowSysAlert::eColDescription, Text(subject + " happened")}},
                      "Level = " + std::to_string(level) + " AND ApplicationID = " + Uuid(application));
    }

    // What the update-in-database-engine distributor hands the receivers.
    static SUpdate Record(const SUserTableDescription& table, std::uint32_t kind, const CUUID& row,
                          const CUUID& column = CUUID())
    {
        return {table.m_uuidTable, column, row, kind};
    }
    void DeliverNew(IVUpdateInDBEngineReceiver& cache, const SUserTableDescription& table, const CUUID& row)
    {
        const SUpdate record = Record(table, CVQZServerDataBaseForDBEngine::kKindRowNew, row);
        if (!cache.OnNotification(m_id, record))
            return;
        CVDBResultInfo info;
        const CVDBResult result = Run("RQL GET " + Uuid(row), &info);
        ASSERT_EQ(result.size(), 1u);
        cache.OnRowNew(m_id, record, result.front(), info);
    }
    void DeliverUpdate(IVUpdateInDBEngineReceiver& cache, const SUserTableDescription& table, const CUUID& row,
                       std::uint32_t column)
    {
        const CUUID columnUuid = table.GetColumn(column).m_uuidColumn;
        const SUpdate record = Record(table, CVQZServerDataBaseForDBEngine::kKindRowUpdate, row, columnUuid);
        if (!cache.OnNotification(m_id, record))
            return;
        CVDBResultInfo info;
        const CVDBResult result = Run("RQL GET " + Uuid(columnUuid) + "." + Uuid(row), &info);
        ASSERT_EQ(result.size(), 1u);
        ASSERT_FALSE(result.front().empty());
        cache.OnRowUpdate(m_id, record, result.front().front(), info.front());
    }
    void DeliverDelete(IVUpdateInDBEngineReceiver& cache, const SUserTableDescription& table, const CUUID& row)
    {
        const SUpdate record = Record(table, CVQZServerDataBaseForDBEngine::kKindRowDelete, row);
        if (cache.OnNotification(m_id, record))
            cache.OnRowDelete(m_id, record);
    }
};

class AlertsRecorder : public CVQZServerDataAlertsUpdateReceiver
{
public:
    bool WantsSubjectChange(const std::uint16_t&, const CVRowSysAlertPrimaryKey&) override { return true; }
    bool WantsDescriptionChange(const std::uint16_t&, const CVRowSysAlertPrimaryKey&) override { return true; }
    bool WantsDeleted(const std::uint16_t&, const CVRowSysAlertPrimaryKey&) override { return true; }
    bool WantsAdded(const std::uint16_t&) override { return true; }
    void OnSubjectChanged(const std::uint16_t&, const CVRowSysAlertPrimaryKey& key, const std::wstring& text) override
    {
        events.push_back(L"subject " + std::to_wstring(key.GetLevel()) + L" " + text);
    }
    void OnDescriptionChanged(const std::uint16_t&, const CVRowSysAlertPrimaryKey& key,
                              const std::wstring& text) override
    {
        events.push_back(L"description " + std::to_wstring(key.GetLevel()) + L" " + text);
    }
    void OnDeleted(const std::uint16_t&, const CVRowSysAlertPrimaryKey& key) override
    {
        events.push_back(L"deleted " + std::to_wstring(key.GetLevel()));
    }
    void OnAdded(const std::uint16_t&, const CRowSysAlert& row) override
    {
        events.push_back(L"added " + std::to_wstring(row.GetLevel()) + L" " + row.GetSubject());
    }
    std::vector<std::wstring> events;
};

TEST_F(TableCachesTest, AlertsAreLoadedFollowedAndAnnounced)
{
    const CUUID first = AddAlert(kJournal, 10, "Task done");
    AddAlert(kJournal, 20, "Task failed");
    CVQZServerDataAlerts alerts(m_id);
    AlertsRecorder receiver;
    alerts.AddReceiver(&receiver, true);

    std::map<CUUID, CVQZServerDataAlerts::SAlertSubject> subjects;
    alerts.GetAlertSubjects(&subjects);
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[first].m_strText, L"Task done");
    EXPECT_EQ(subjects[first].m_uiLevel, 10u);
    ASSERT_NE(alerts.FindAlert(kJournal, 20), nullptr);
    EXPECT_EQ(alerts.FindAlert(kJournal, 20)->GetDescription(), L"Task failed happened");
    EXPECT_EQ(alerts.FindAlert(kTavik, 20), nullptr);

    const SUserTableDescription& table = CRowSysAlert::GetDescription();
    const CUUID added = AddAlert(kTavik, 30, "Import stopped");
    DeliverNew(alerts, table, added);
    Run("UPDATE [sys_Alert] SET Subject = 'Task completed' WHERE Level = 10");
    DeliverUpdate(alerts, table, first, CRowSysAlert::eColSubject);
    Run("UPDATE [sys_Alert] SET Level = 11 WHERE Level = 10");
    DeliverUpdate(alerts, table, first, CRowSysAlert::eColLevel);
    DeliverDelete(alerts, table, added);

    EXPECT_EQ(receiver.events,
              (std::vector<std::wstring>{L"added 30 Import stopped", L"subject 10 Task completed", L"deleted 30"}));
    const CVRowSysAlertData* done = alerts.FindAlert(kJournal, 10);
    ASSERT_NE(done, nullptr) << "a change of the level does not reach the cache";
    EXPECT_EQ(done->GetSubject(), L"Task completed");
    EXPECT_EQ(done->GetDescription(), L"Task done happened");
    EXPECT_EQ(alerts.FindAlert(kTavik, 30), nullptr);
    alerts.RemoveReceiver(&receiver);
}

TEST_F(TableCachesTest, NotificationFilterOfACacheThatIsNotLoaded)
{
    const CUUID row = AddApplication(kJournal, "Journal");
    CVQZServerDataApplications applications(m_id);
    const SUserTableDescription& table = CRowSysApplication::GetDescription();
    const CUUID nameColumn = table.GetColumn(CRowSysApplication::eColName).m_uuidColumn;
    const CUUID idColumn = table.GetColumn(CRowSysApplication::eColApplicationID).m_uuidColumn;

    const struct
    {
        const char* name;
        SUpdate record;
        std::uint16_t serverId;
        bool wanted;
    } cases[] = {
        {"row new without receivers", Record(table, 13, row), m_id, false},
        {"update of a row not cached", Record(table, 14, row, nameColumn), m_id, false},
        {"delete of a row not cached", Record(table, 15, row), m_id, false},
        {"another table", Record(CRowSysAlert::GetDescription(), 15, row), m_id, false},
        {"another server", Record(table, 15, row), static_cast<std::uint16_t>(m_id + 1), false},
        {"a table kind", Record(table, 8, row), m_id, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applications.OnNotification(c.serverId, c.record), c.wanted) << c.name;

    ASSERT_NE(applications.FindApplication(kJournal), nullptr) << "read with the select-one statement";
    EXPECT_EQ(applications.FindApplication(kJournal)->GetName(), L"Journal");
    EXPECT_FALSE(applications.IsLoaded());
    EXPECT_TRUE(applications.OnNotification(m_id, Record(table, 14, row, nameColumn)));
    EXPECT_FALSE(applications.OnNotification(m_id, Record(table, 14, row, idColumn))) << "not a cached column";
    applications.GetMaps(nullptr, nullptr);
    EXPECT_TRUE(applications.OnNotification(m_id, Record(table, 13, CUUID("11111111-2222-3333-4444555566667777"))));
}

TEST_F(TableCachesTest, RenamedApplicationSwitchesTheNameAHolderOfTheRowReads)
{
    const CUUID row = AddApplication(kJournal, "Journal");
    CVQZServerDataApplications applications(m_id);
    applications.GetMaps(nullptr, nullptr);
    const CVRowSysApplicationData* data = applications.FindApplication(kJournal);
    ASSERT_NE(data, nullptr);
    const ADpMT<std::wstring>* name = data->GetpName();

    Run("UPDATE [sys_Application] SET Name = 'Events' WHERE ApplicationID = " + Uuid(kJournal));
    DeliverUpdate(applications, CRowSysApplication::GetDescription(), row, CRowSysApplication::eColName);
    EXPECT_EQ(*name->Get(), L"Events");
    EXPECT_EQ(applications.FindApplication(kJournal), data);
    EXPECT_EQ(applications.FindApplication(kTavik), nullptr);
}

TEST_F(TableCachesTest, TemplateGroupsAndTemplatesAreServedAsLibraryObjects)
{
    const CUUID top("AAAAAAAA-0000-0000-0000000000000001");
    const CUUID child("AAAAAAAA-0000-0000-0000000000000002");
    Insert(CRowSysAddOnTemplateGroup(),
           {{KezDbDB::eDataTypeUUID, CRowSysAddOnTemplateGroup::eColGroupID, Uuid(top)},
            {KezDbDB::eDataTypeText, CRowSysAddOnTemplateGroup::eColGroupName, Text("Photos")},
            {KezDbDB::eDataTypeLong, CRowSysAddOnTemplateGroup::eColGroupSortID, "2"}},
           "GroupID = " + Uuid(top));
    const CUUID childRow = Insert(CRowSysAddOnTemplateGroup(),
                                  {{KezDbDB::eDataTypeUUID, CRowSysAddOnTemplateGroup::eColGroupID, Uuid(child)},
                                   {KezDbDB::eDataTypeText, CRowSysAddOnTemplateGroup::eColGroupName, Text("Photos")},
                                   {KezDbDB::eDataTypeLong, CRowSysAddOnTemplateGroup::eColGroupSortID, "1"},
                                   {KezDbDB::eDataTypeUUID, CRowSysAddOnTemplateGroup::eColParentID, Uuid(top)}},
                                  "GroupID = " + Uuid(child));
    auto addTemplate = [&](const std::string& name, int stage) {
        return Insert(CRowSysAddOnTemplate(),
                      {{KezDbDB::eDataTypeText, CRowSysAddOnTemplate::eColName, Text(name)},
                       {KezDbDB::eDataTypeLong, CRowSysAddOnTemplate::eColSortID, "1"},
                       {KezDbDB::eDataTypeShort, CRowSysAddOnTemplate::eColStageID, std::to_string(stage)},
                       {KezDbDB::eDataTypeShort, CRowSysAddOnTemplate::eColTypeID, "0"},
                       {KezDbDB::eDataTypeShort, CRowSysAddOnTemplate::eColModifiedBy, "1"},
                       {KezDbDB::eDataTypeTime, CRowSysAddOnTemplate::eColModifiedAt, "#0000000042#"},
                       {KezDbDB::eDataTypeText, CRowSysAddOnTemplate::eColData, Text(kTemplateDocument)},
                       {KezDbDB::eDataTypeUUID, CRowSysAddOnTemplate::eColGroupID, Uuid(child)}},
                      "Name = " + Text(name));
    };
    const CUUID draft = addTemplate("Draft", 0);
    addTemplate("Published", 99);
    addTemplate("Archived", 3);

    CVQZServerDataAddOnTemplateGroups groups(m_id);
    std::set<CVQZTemplateGroup> groupSet;
    groups.GetAddOnTemplateGroups(&groupSet);
    ASSERT_EQ(groupSet.size(), 2u);
    const auto childGroup = groupSet.find(CVQZTemplateGroup(child));
    ASSERT_NE(childGroup, groupSet.end());
    EXPECT_EQ(childGroup->GetParentID(), top);
    EXPECT_EQ(childGroup->GetName(), "Photos");
    EXPECT_EQ(childGroup->GetSortID(), 1);

    CVQZServerDataAddOnTemplates templates(m_id);
    const struct
    {
        std::int32_t filter;
        std::size_t count;
    } filters[] = {{CVQZServerDataAddOnTemplates::kAllStages, 3},
                   {CVQZServerDataAddOnTemplates::kAllButDrafts, 2},
                   {3, 1},
                   {7, 0}};
    for (const auto& f : filters) {
        std::set<CVQZTemplate> set;
        templates.GetAddOnTemplates(&set, f.filter);
        EXPECT_EQ(set.size(), f.count) << "filter " << f.filter;
    }
    std::set<CVQZTemplate> all;
    templates.GetAddOnTemplates(&all, CVQZServerDataAddOnTemplates::kAllStages);
    const auto found = all.find(CVQZTemplate(draft));
    ASSERT_NE(found, all.end()) << "a template whose definition is no XML is listed all the same";

    // A change of the sort position alone leaves the name and the parent.
    Run("UPDATE [sys_AddOn_Template_GroupInfo] SET GroupSortID = 7 WHERE GroupID = " + Uuid(child));
    DeliverUpdate(groups, CRowSysAddOnTemplateGroup::GetDescription(), childRow,
                  CRowSysAddOnTemplateGroup::eColGroupSortID);
    groups.GetAddOnTemplateGroups(&groupSet);
    const auto changed = groupSet.find(CVQZTemplateGroup(child));
    ASSERT_NE(changed, groupSet.end());
    EXPECT_EQ(changed->GetSortID(), 7);
    EXPECT_EQ(changed->GetName(), "Photos");
    EXPECT_EQ(changed->GetParentID(), top);
}

TEST_F(TableCachesTest, DeletedTemplateIsAnnouncedWithItsCachedStage)
{
    struct SRecorder : CVQZServerDataAddOnTemplatesUpdateReceiver
    {
        bool WantsDeleted(const std::uint16_t&, const Stage&, const CKey&) override { return true; }
        bool WantsGroupIDChange(const std::uint16_t&, const Stage&, const CKey&) override { return true; }
        void OnDeleted(const std::uint16_t&, const Stage& stage, const CKey&) override { stages.push_back(stage); }
        void OnGroupIDChanged(const std::uint16_t&, const Stage& stage, const CKey&, const CUUID* group) override
        {
            groups.push_back(group ? *group : CUUID("FFFFFFFF-FFFF-FFFF-FFFFFFFFFFFFFFFF"));
        }
        std::vector<Stage> stages;
        std::vector<CUUID> groups;
    } receiver;
    Insert(CRowSysAddOnTemplateGroup(),
           {{KezDbDB::eDataTypeUUID, CRowSysAddOnTemplateGroup::eColGroupID, Uuid(kTavik)},
            {KezDbDB::eDataTypeText, CRowSysAddOnTemplateGroup::eColGroupName, Text("Tavik")},
            {KezDbDB::eDataTypeLong, CRowSysAddOnTemplateGroup::eColGroupSortID, "1"}},
           "GroupID = " + Uuid(kTavik));
    const CUUID row = Insert(CRowSysAddOnTemplate(),
                             {{KezDbDB::eDataTypeText, CRowSysAddOnTemplate::eColName, Text("Rights")},
                              {KezDbDB::eDataTypeLong, CRowSysAddOnTemplate::eColSortID, "1"},
                              {KezDbDB::eDataTypeShort, CRowSysAddOnTemplate::eColStageID, "99"},
                              {KezDbDB::eDataTypeShort, CRowSysAddOnTemplate::eColTypeID, "0"},
                              {KezDbDB::eDataTypeShort, CRowSysAddOnTemplate::eColModifiedBy, "1"},
                              {KezDbDB::eDataTypeTime, CRowSysAddOnTemplate::eColModifiedAt, "#0000000042#"},
                              {KezDbDB::eDataTypeText, CRowSysAddOnTemplate::eColData, Text(kTemplateDocument)},
                              {KezDbDB::eDataTypeUUID, CRowSysAddOnTemplate::eColGroupID, Uuid(kTavik)}},
                             "Name = 'Rights'");
    CVQZServerDataAddOnTemplates templates(m_id);
    templates.AddReceiver(&receiver, true);
    const CVRowSysAddOnTemplatePrimaryKey key(row);
    ASSERT_NE(templates.GetpDataByPrimaryKey(key), nullptr) << "a single template is read by its row UUID";
    EXPECT_FALSE(templates.IsLoaded());

    const SUserTableDescription& table = CRowSysAddOnTemplate::GetDescription();
    Run("UPDATE [sys_AddOn_Template] SET GroupID = NULL WHERE Name = 'Rights'");
    DeliverUpdate(templates, table, row, CRowSysAddOnTemplate::eColGroupID);
    Run("DELETE FROM [sys_AddOn_Template] WHERE Name = 'Rights'");
    DeliverDelete(templates, table, row);
    EXPECT_EQ(receiver.groups, std::vector<CUUID>{CUUID()}) << "a group set to null arrives as the null UUID";
    EXPECT_EQ(receiver.stages, std::vector<std::int32_t>{99});
    EXPECT_EQ(templates.GetpDataByPrimaryKey(key), nullptr);
    templates.RemoveReceiver(&receiver);
}

// An applications cache whose select-all statement or field count a case changes.
class CApplicationsWithStatement : public CVQZServerDataApplications
{
public:
    CApplicationsWithStatement(std::uint16_t serverId, std::string statement, std::size_t columns)
        : CVQZServerDataApplications(serverId), m_strStatement(std::move(statement)), m_nColumns(columns)
    {
    }

protected:
    void BuildSelectAllStatement(std::string& out) override
    {
        CVQZServerDataApplications::BuildSelectAllStatement(out);
        if (!m_strStatement.empty())
            out = m_strStatement;
    }
    std::size_t GetSelectAllColumnCount() override { return m_nColumns; }

private:
    std::string m_strStatement;
    std::size_t m_nColumns;
};

TEST_F(TableCachesTest, LoadsThatFailLeaveTheCacheNotLoadedAndAreLogged)
{
    AddApplication(kJournal, "Journal");
    const struct
    {
        const char* name;
        std::string statement;
        std::size_t columns;
        CVQZServerDataBase::ELoadState state;
        std::size_t rows;
        std::size_t warnings;
    } cases[] = {
        {"the statement as built", "", 2, CVQZServerDataBase::eLoaded, 1, 0},
        {"a statement the server refuses", "SELECT * FROM [sys_NoSuchTable]", 2, CVQZServerDataBase::eLoadFailed, 0, 1},
        {"a statement that cannot be built", CVQZServerDataBase::kSelectStatementNotSupported, 2,
         CVQZServerDataBase::eLoadFailed, 0, 1},
        {"rows with another number of fields", "", 3, CVQZServerDataBase::eLoadFailed, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kez::test::serverdata::RecordingServerDataLog log;
        CApplicationsWithStatement applications(m_id, c.statement, c.columns);
        CVQZServerDataBase::UUIDMap rows;
        applications.GetMaps(nullptr, &rows);
        EXPECT_EQ(applications.GetLoadState(), c.state);
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(log.Rows().size(), c.warnings);
    }
}

} // namespace

// The window variants of the add-on template receivers: each announcement reaches the window
// as the registered message with a complete heap record, and no record outlives a window
// that cannot take it.

#include "base/abstractdata/RowSysAddOnTemplate.h"
#include "base/abstractdata/RowSysAddOnTemplateGroup.h"
#include "base/platform/kezdbi/VDBField.h"
#include "base/platform/win/Messages.h"
#include "base/serverdata/VQZServerDataAddOnTemplateGroups.h"
#include "base/serverdata/VQZServerDataAddOnTemplateGroupsUpdateReceiverWin.h"
#include "base/serverdata/VQZServerDataAddOnTemplates.h"
#include "base/serverdata/VQZServerDataAddOnTemplatesUpdateReceiverWin.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using CGroupsWin = CVQZServerDataAddOnTemplateGroupsUpdateReceiverWin;
using CTemplatesWin = CVQZServerDataAddOnTemplatesUpdateReceiverWin;

const CUUID kGroup("AAAAAAAA-0000-0000-0000000000000001");
const CUUID kParent("AAAAAAAA-0000-0000-0000000000000009");
constexpr std::uint16_t kServer = 3;

// The window variants as a window embeds them: every filter answers for the window's server.
class GroupsWindow : public CGroupsWin
{
public:
    explicit GroupsWindow(HWND& window) : CGroupsWin(window) {}
    bool WantsNameChange(const std::uint16_t& id, const CKey&) override { return id == kServer; }
    bool WantsSortIDChange(const std::uint16_t& id, const CKey&) override { return id == kServer; }
    bool WantsParentIDChange(const std::uint16_t& id, const CKey&) override { return id == kServer; }
    bool WantsDeleted(const std::uint16_t& id, const CKey&) override { return id == kServer; }
    bool WantsAdded(const std::uint16_t& id) override { return id == kServer; }
};

class TemplatesWindow : public CTemplatesWin
{
public:
    explicit TemplatesWindow(HWND& window) : CTemplatesWin(window) {}
    bool WantsStageIDChange(const std::uint16_t&, const Stage& stage, const CKey&) override { return stage != 0; }
    bool WantsGroupIDChange(const std::uint16_t&, const Stage&, const CKey&) override { return true; }
    bool WantsAdvancedInfoChange(const std::uint16_t&, const Stage&, const CKey&) override { return true; }
    bool WantsDeleted(const std::uint16_t&, const Stage&, const CKey&) override { return true; }
    bool WantsAdded(const std::uint16_t&, const Stage&) override { return true; }
};

// Groups cache and templates cache whose Notify operations a test calls directly.
class GroupsCache : public CVQZServerDataAddOnTemplateGroups
{
public:
    GroupsCache() : CVQZServerDataAddOnTemplateGroups(kServer) {}
};
class TemplatesCache : public CVQZServerDataAddOnTemplates
{
public:
    TemplatesCache() : CVQZServerDataAddOnTemplates(kServer) {}
};

class TemplateReceiversWinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_target = std::make_shared<kez::test::RecordingWindowTarget>([this](const MSG& msg) {
            auto* record = reinterpret_cast<CDynamicCastEnabler*>(msg.wParam);
            EXPECT_EQ(msg.lParam, 0);
            m_received.push_back({msg.message, std::unique_ptr<CDynamicCastEnabler>(record)});
            return LRESULT(0);
        });
        m_window = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_window, nullptr);
    }
    void TearDown() override
    {
        if (m_window)
            kez::win::DestroyWindowHandle(m_window);
    }

    template <class T> const T* Received(std::size_t index, std::uint32_t kind)
    {
        EXPECT_LT(index, m_received.size());
        if (index >= m_received.size())
            return nullptr;
        const T* record = dynamic_cast<const T*>(m_received[index].record.get());
        EXPECT_NE(record, nullptr) << "record " << index;
        if (record) {
            EXPECT_EQ(record->m_uiKind, kind);
        }
        return record;
    }

    struct SReceived
    {
        UINT message;
        std::unique_ptr<CDynamicCastEnabler> record;
    };
    std::shared_ptr<kez::test::RecordingWindowTarget> m_target;
    HWND m_window = nullptr;
    std::vector<SReceived> m_received;
};

TEST_F(TemplateReceiversWinTest, EveryGroupAnnouncementArrivesAsItsRecord)
{
    GroupsWindow window(m_window);
    GroupsCache cache;
    const CVRowSysAddOnTemplateGroupPrimaryKey key(kGroup);
    CRowSysAddOnTemplateGroup name(CUUID("BBBBBBBB-0000-0000-0000000000000001"));
    name.SetValueFromField(CRowSysAddOnTemplateGroup::eColGroupName, CVDBField(CUUID(), "Photos"));
    CRowSysAddOnTemplateGroup parentNull(name.GetRowUUID());
    parentNull.SetValueFromField(CRowSysAddOnTemplateGroup::eColParentID, CVDBField(CUUID()));
    CRowSysAddOnTemplateGroup parentSet(name.GetRowUUID());
    parentSet.SetValueFromField(CRowSysAddOnTemplateGroup::eColParentID, CVDBField(CUUID(), kParent));
    const CRowSysAddOnTemplateGroup withoutParent(name.GetRowUUID());

    cache.NotifyUpdated(&window, kServer, key, name, CRowSysAddOnTemplateGroup::eColGroupName);
    cache.NotifyUpdated(&window, kServer, key, withoutParent, CRowSysAddOnTemplateGroup::eColParentID);
    cache.NotifyUpdated(&window, kServer, key, parentNull, CRowSysAddOnTemplateGroup::eColParentID);
    cache.NotifyUpdated(&window, kServer, key, parentSet, CRowSysAddOnTemplateGroup::eColParentID);
    cache.NotifyUpdated(&window, kServer, key, name, CRowSysAddOnTemplateGroup::eColGroupID);
    cache.NotifyDeleted(&window, kServer, key, name);
    cache.NotifyAdded(&window, kServer, name);
    cache.NotifyAdded(&window, kServer + 1, name);
    EXPECT_EQ(m_target->DeliverAll(), 6u);

    for (const SReceived& received : m_received)
        EXPECT_EQ(received.message, CGroupsWin::m_stcuiMessageId);
    if (const auto* r = Received<CGroupsWin::SMessageNameChanged>(0, CGroupsWin::eNameChanged)) {
        EXPECT_EQ(r->m_strName, "Photos");
        EXPECT_EQ(r->m_usServerId, kServer);
        EXPECT_EQ(r->m_Key.GetGroupID(), kGroup);
    }
    if (const auto* r = Received<CGroupsWin::SMessageParentIDChanged>(1, CGroupsWin::eParentIDChanged)) {
        EXPECT_EQ(r->m_pParentID, nullptr) << "the row held no ParentID";
    }
    if (const auto* r = Received<CGroupsWin::SMessageParentIDChanged>(2, CGroupsWin::eParentIDChanged)) {
        ASSERT_NE(r->m_pParentID, nullptr);
        EXPECT_TRUE(r->m_pParentID->IsNull());
    }
    if (const auto* r = Received<CGroupsWin::SMessageParentIDChanged>(3, CGroupsWin::eParentIDChanged)) {
        ASSERT_NE(r->m_pParentID, nullptr);
        EXPECT_EQ(*r->m_pParentID, kParent);
    }
    Received<CGroupsWin::SMessageBasePK>(4, CGroupsWin::eDeleted);
    if (const auto* r = Received<CGroupsWin::SMessageAdded>(5, CGroupsWin::eAdded)) {
        EXPECT_EQ(r->m_Row.GetGroupName(), "Photos");
    }
}

TEST_F(TemplateReceiversWinTest, TemplateAnnouncementsCarryTheStage)
{
    TemplatesWindow window(m_window);
    TemplatesCache cache;
    const CVRowSysAddOnTemplatePrimaryKey key(kGroup);
    CRowSysAddOnTemplate row(kGroup);
    row.SetValueFromField(CRowSysAddOnTemplate::eColStageID, CVDBField(CUUID(), static_cast<std::int16_t>(3)));
    CRowSysAddOnTemplate draft(kGroup);
    draft.SetValueFromField(CRowSysAddOnTemplate::eColStageID, CVDBField(CUUID(), static_cast<std::int16_t>(0)));
    CRowSysAddOnTemplate info(row);
    info.SetValueFromField(CRowSysAddOnTemplate::eColAdvancedInfo, CVDBField(CUUID(), "more"));

    cache.NotifyUpdated(&window, kServer, key, row, CRowSysAddOnTemplate::eColStageID);
    cache.NotifyUpdated(&window, kServer, key, draft, CRowSysAddOnTemplate::eColStageID);
    cache.NotifyUpdated(&window, kServer, key, info, CRowSysAddOnTemplate::eColAdvancedInfo);
    cache.NotifyUpdated(&window, kServer, key, row, CRowSysAddOnTemplate::eColGroupID);
    cache.NotifyUpdated(&window, kServer, key, row, CRowSysAddOnTemplate::eColName);
    cache.NotifyDeleted(&window, kServer, key, row);
    cache.NotifyAdded(&window, kServer, row);
    EXPECT_EQ(m_target->DeliverAll(), 5u);

    if (const auto* r = Received<CTemplatesWin::SMessageShortChanged>(0, CTemplatesWin::eStageIDChanged)) {
        EXPECT_EQ(r->m_sValue, 3);
        EXPECT_EQ(r->m_iStage, 3);
    }
    if (const auto* r = Received<CTemplatesWin::SMessageAdvancedInfoChanged>(1, CTemplatesWin::eAdvancedInfoChanged)) {
        ASSERT_NE(r->m_pText, nullptr);
        EXPECT_EQ(*r->m_pText, "more");
    }
    if (const auto* r = Received<CTemplatesWin::SMessageGroupIDChanged>(2, CTemplatesWin::eGroupIDChanged)) {
        EXPECT_EQ(r->m_pGroupID, nullptr);
    }
    if (const auto* r = Received<CTemplatesWin::SMessageBasePK>(3, CTemplatesWin::eDeleted)) {
        EXPECT_EQ(r->m_iStage, 3) << "a deletion carries the stage the template had";
    }
    if (const auto* r = Received<CTemplatesWin::SMessageAdded>(4, CTemplatesWin::eAdded)) {
        EXPECT_EQ(r->m_Row.GetRowUUID(), kGroup);
    }
}

TEST_F(TemplateReceiversWinTest, RecordsThatCannotReachAWindowAreFreed)
{
    // No record may leak in any of these; the sanitizer build checks it.
    const CVRowSysAddOnTemplateGroupPrimaryKey key(kGroup);
    HWND none = nullptr;
    GroupsWindow unattached(none);
    unattached.OnNameChanged(kServer, key, "deleted at once");

    GroupsWindow window(m_window);
    m_target->FailNextPosts(1);
    window.OnNameChanged(kServer, key, "post refused");
    EXPECT_EQ(m_target->PendingCount(), 0u);

    window.OnSortIDChanged(kServer, key, 4);
    window.OnParentIDChanged(kServer, key, &kParent);
    EXPECT_EQ(m_target->PendingCount(), 2u);
    ASSERT_TRUE(kez::win::DestroyWindowHandle(m_window));
    HWND gone = m_window;
    m_window = nullptr;
    window.OnDeleted(kServer, key);
    GroupsWindow late(gone);
    late.OnDeleted(kServer, key);
    EXPECT_TRUE(m_received.empty());
}

TEST_F(TemplateReceiversWinTest, VisibilityIsTheWindowsOwn)
{
    HWND none = nullptr;
    EXPECT_FALSE(GroupsWindow(none).IsVisible());
    EXPECT_FALSE(TemplatesWindow(none).IsVisible());
}

} // namespace

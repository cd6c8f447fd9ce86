#include "base/platform/win/Messages.h"
#include "base/serverdata/VMessageReceiverWin.h"
#include "base/serverdata/VUpdateInDBEngineReceiverWin.h"
#include "base/serverdata/VUsersEtcChangedReceiverWin.h"
#include "support/RecordingWindowTarget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kez::test::RecordingWindowTarget;
using SUpdateInDBEngine = CKezDbI::SUpdateInDBEngine;

class CEngineWin : public IVUpdateInDBEngineReceiverWin
{
public:
    explicit CEngineWin(HWND& window) : IVUpdateInDBEngineReceiverWin(window) {}
    bool OnNotification(const std::uint16_t&, const SUpdateInDBEngine&) override { return true; }
};

class CUserWin : public IVUserChangedReceiverWin
{
public:
    explicit CUserWin(HWND& window) : IVUserChangedReceiverWin(window) {}
    bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation&, const std::uint16_t&) override
    {
        return true;
    }
};

class CGroupWin : public IVGroupChangedReceiverWin
{
public:
    explicit CGroupWin(HWND& window) : IVGroupChangedReceiverWin(window) {}
    bool IsNotificationWanted(const std::uint16_t&, const SVChangedUsersEtc::EOperation&, const std::uint16_t&) override
    {
        return true;
    }
};

class CMessageWin : public IVMessageReceiverWin
{
public:
    explicit CMessageWin(HWND& window) : IVMessageReceiverWin(window) {}
    bool OnNotification(const std::uint16_t&, const SPara&) override { return true; }
};

// A window of the recording target; the handler takes each record as the window does.
class WindowBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_target = std::make_shared<RecordingWindowTarget>([this](const MSG& msg) {
            EXPECT_EQ(msg.lParam, 0);
            m_received.emplace_back(msg.message, reinterpret_cast<CDynamicCastEnabler*>(msg.wParam));
            return 0;
        });
        m_hWnd = kez::win::CreateWindowHandle(m_target);
        ASSERT_NE(m_hWnd, nullptr);
    }
    void TearDown() override
    {
        if (m_hWnd != nullptr)
            kez::win::DestroyWindowHandle(m_hWnd);
    }

    // Delivers what is pending; answers the records taken.
    std::size_t Deliver() { return m_target->DeliverAll(); }

    template <class TRecord> TRecord* Record(std::size_t index, UINT message)
    {
        if (index >= m_received.size()) {
            ADD_FAILURE() << "no record " << index;
            return nullptr;
        }
        EXPECT_EQ(m_received[index].first, message);
        return dynamic_cast<TRecord*>(m_received[index].second.get());
    }

    std::shared_ptr<RecordingWindowTarget> m_target;
    HWND m_hWnd = nullptr;
    std::vector<std::pair<UINT, std::unique_ptr<CDynamicCastEnabler>>> m_received;
};

TEST(WindowBridgeIdsTest, EveryMessageIsRegisteredUnderItsClassAndMemberWithAnOwnedWParam)
{
    const std::vector<std::pair<UINT, std::wstring>> ids = {
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowNew,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowNew"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowUpdate,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowUpdate"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowDelete,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdRowDelete"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdTableUnLock,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdTableUnLock"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdTableNew,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdTableNew"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdTableUpdate,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdTableUpdate"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdTableDelete,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdTableDelete"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdColumnNew,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdColumnNew"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdColumnUpdate,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdColumnUpdate"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdColumnDelete,
         L"IVUpdateInDBEngineReceiverWin::m_stcuiMessageIdColumnDelete"},
        {IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId, L"IVUpdateInDBEngineReceiverWin::m_stcuiNewMessageId"},
        {IVUserChangedReceiverWin::m_stcuiMessageIdAdded, L"IVUserChangedReceiverWin::m_stcuiMessageIdAdded"},
        {IVUserChangedReceiverWin::m_stcuiMessageIdModified, L"IVUserChangedReceiverWin::m_stcuiMessageIdModified"},
        {IVUserChangedReceiverWin::m_stcuiMessageIdDeleted, L"IVUserChangedReceiverWin::m_stcuiMessageIdDeleted"},
        {IVUserChangedReceiverWin::m_stcuiMessageIdLoggedIn, L"IVUserChangedReceiverWin::m_stcuiMessageIdLoggedIn"},
        {IVUserChangedReceiverWin::m_stcuiMessageIdLoggedOut, L"IVUserChangedReceiverWin::m_stcuiMessageIdLoggedOut"},
        {IVGroupChangedReceiverWin::m_stcuiMessageIdAdded, L"IVGroupChangedReceiverWin::m_stcuiMessageIdAdded"},
        {IVGroupChangedReceiverWin::m_stcuiMessageIdModified, L"IVGroupChangedReceiverWin::m_stcuiMessageIdModified"},
        {IVGroupChangedReceiverWin::m_stcuiMessageIdDeleted, L"IVGroupChangedReceiverWin::m_stcuiMessageIdDeleted"},
        {IVKeywChangedReceiverWin::m_stcuiMessageIdAdded, L"IVKeywChangedReceiverWin::m_stcuiMessageIdAdded"},
        {IVKeywChangedReceiverWin::m_stcuiMessageIdModified, L"IVKeywChangedReceiverWin::m_stcuiMessageIdModified"},
        {IVKeywChangedReceiverWin::m_stcuiMessageIdDeleted, L"IVKeywChangedReceiverWin::m_stcuiMessageIdDeleted"},
        {IVTypeChangedReceiverWin::m_stcuiMessageIdAdded, L"IVTypeChangedReceiverWin::m_stcuiMessageIdAdded"},
        {IVTypeChangedReceiverWin::m_stcuiMessageIdModified, L"IVTypeChangedReceiverWin::m_stcuiMessageIdModified"},
        {IVTypeChangedReceiverWin::m_stcuiMessageIdDeleted, L"IVTypeChangedReceiverWin::m_stcuiMessageIdDeleted"},
        {IVMessageReceiverWin::m_stcuiMessageIdMessageReceived,
         L"IVMessageReceiverWin::m_stcuiMessageIdMessageReceived"},
    };
    for (const auto& [id, text] : ids) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_GE(id, 0xC000u);
        EXPECT_EQ(RegisterWindowMessageW(text.c_str()), id);
        const kez::win::MessageOwnership ownership = kez::win::GetMessageOwnership(id);
        EXPECT_TRUE(ownership.declared);
        EXPECT_EQ(ownership.owner, kez::win::EParamOwner::WParam);
    }
}

TEST_F(WindowBridgeTest, VisibilityFollowsTheOwnerWindow)
{
    CEngineWin receiver(m_hWnd);
    EXPECT_FALSE(receiver.IsVisible());
    m_target->SetVisible(true);
    EXPECT_TRUE(receiver.IsVisible());
    HWND none = nullptr;
    CEngineWin withoutWindow(none);
    EXPECT_FALSE(withoutWindow.IsVisible());
}

TEST_F(WindowBridgeTest, DatabaseEngineEventsArriveAsCompleteCopies)
{
    using W = IVUpdateInDBEngineReceiverWin;
    CEngineWin receiver(m_hWnd);
    SUpdateInDBEngine item;
    item.first = CUUID(11);
    item.second = CUUID(12);
    item.third = CUUID(13);
    item.kind = 14;
    const std::uint16_t server = 3;
    {
        // The window keeps copies: the originals go before the records are read.
        CRowFiles row(server, CUUID(12), L"name", 4, 0, false);
        receiver.OnFileFolderNew(server, item, row);
        receiver.OnFileFolderChanged(server, item, row);
    }
    receiver.OnFileFolderRemoved(server, item);
    receiver.OnTableUnLock(server, item, 9);
    receiver.OnTableDelete(server, item);
    receiver.OnColumnDelete(server, item.first, item.second);
    receiver.OnRowDelete(server, item);
    receiver.OnTableNew(server, CVDBTableDesc(), L"comment");
    ASSERT_EQ(Deliver(), 8u);

    auto* created = Record<W::SNewMessageFileFolderChanged>(0, W::m_stcuiNewMessageId);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->event, 1u);
    EXPECT_EQ(created->serverId, server);
    EXPECT_EQ(created->para.kind, 14u);
    EXPECT_EQ(created->para.third, CUUID(13));
    EXPECT_EQ(created->row.GetUUID(), CUUID(12));
    EXPECT_EQ(created->row.GetType(), 4);
    auto* changed = Record<W::SNewMessageFileFolderChanged>(1, W::m_stcuiNewMessageId);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->event, 2u);
    auto* removed = Record<W::SNewMessageBase>(2, W::m_stcuiNewMessageId);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->event, 3u);
    EXPECT_EQ(dynamic_cast<W::SNewMessageFileFolderChanged*>(removed), nullptr);
    auto* unlock = Record<W::SMessageTableUnLock>(3, W::m_stcuiMessageIdTableUnLock);
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->table, CUUID(11));
    EXPECT_EQ(unlock->lockedBy, 9);
    auto* tableDelete = Record<W::SMessageTableDelete>(4, W::m_stcuiMessageIdTableDelete);
    ASSERT_NE(tableDelete, nullptr);
    EXPECT_EQ(tableDelete->table, CUUID(11));
    auto* columnDelete = Record<W::SMessageColumnDelete>(5, W::m_stcuiMessageIdColumnDelete);
    ASSERT_NE(columnDelete, nullptr);
    EXPECT_EQ(columnDelete->column, CUUID(12));
    auto* rowDelete = Record<W::SMessageBase2>(6, W::m_stcuiMessageIdRowDelete);
    ASSERT_NE(rowDelete, nullptr);
    EXPECT_EQ(rowDelete->para.second, CUUID(12));
    auto* tableNew = Record<W::SMessageTableNew>(7, W::m_stcuiMessageIdTableNew);
    ASSERT_NE(tableNew, nullptr);
    EXPECT_EQ(tableNew->comment, L"comment");
}

TEST_F(WindowBridgeTest, UsersAndGroupsArriveAsRowsOrKeyRows)
{
    using U = IVUserChangedReceiverWin;
    using G = IVGroupChangedReceiverWin;
    CUserWin users(m_hWnd);
    CGroupWin groups(m_hWnd);
    CRowDbUser user;
    user.AddColumn(CRowDbUser::eColId, static_cast<unsigned short>(5));
    user.AddColumn(CRowDbUser::eColName, std::wstring(L"alice"));
    user.AddColumn(CRowDbUser::eColGroupId, static_cast<unsigned short>(2));
    users.OnAdded(4, user);
    users.OnModified(4, user);
    users.OnLoggedIn(4, user);
    users.OnDeleted(4, CVRowDbUserPrimaryKey(5));
    users.OnLoggedOut(4, CVRowDbUserPrimaryKey(5));
    CRowDbGroup group;
    group.AddColumn(CRowDbGroup::eColId, static_cast<unsigned short>(2));
    groups.OnAdded(4, group);
    groups.OnDeleted(4, CVRowDbGroupPrimaryKey(2));
    ASSERT_EQ(Deliver(), 7u);

    const UINT rowIds[] = {U::m_stcuiMessageIdAdded, U::m_stcuiMessageIdModified, U::m_stcuiMessageIdLoggedIn};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* record = Record<U::SMessageUser>(i, rowIds[i]);
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(record->serverId, 4);
        EXPECT_EQ(record->row.GetColumn<std::wstring>(CRowDbUser::eColName), L"alice");
        EXPECT_EQ(record->row.GetColumn<unsigned short>(CRowDbUser::eColGroupId), 2);
    }
    auto* deleted = Record<U::SMessageUserPK>(3, U::m_stcuiMessageIdDeleted);
    ASSERT_NE(deleted, nullptr);
    EXPECT_EQ(deleted->row.GetUserID(), 5);
    ASSERT_NE(Record<U::SMessageUserPK>(4, U::m_stcuiMessageIdLoggedOut), nullptr);
    ASSERT_NE(Record<G::SMessageGroup>(5, G::m_stcuiMessageIdAdded), nullptr);
    auto* groupDeleted = Record<G::SMessageGroupPK>(6, G::m_stcuiMessageIdDeleted);
    ASSERT_NE(groupDeleted, nullptr);
    EXPECT_EQ(groupDeleted->row.GetGroupID(), 2);
}

// Under the sanitizers these also show that every record is freed exactly once.
TEST_F(WindowBridgeTest, ARecordThatCannotBePostedIsDeletedBySender)
{
    CMessageWin receiver(m_hWnd);
    CKezDbIMessageDistributor::SPara para;
    para.message = L"text";
    m_target->FailNextPosts(1);
    receiver.OnMessageReceived(1, para);
    EXPECT_EQ(m_target->PendingCount(), 0u);

    HWND none = nullptr;
    CMessageWin withoutWindow(none);
    withoutWindow.OnMessageReceived(1, para);

    receiver.OnMessageReceived(1, para);
    ASSERT_EQ(Deliver(), 1u);
    auto* record =
        Record<IVMessageReceiverWin::SMessageMessageReceived>(0, IVMessageReceiverWin::m_stcuiMessageIdMessageReceived);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->para.message, L"text");
}

TEST_F(WindowBridgeTest, ARecordPostedToAWindowThatGoesIsFreed)
{
    CEngineWin receiver(m_hWnd);
    SUpdateInDBEngine item;
    item.kind = 106;
    receiver.OnFileFolderNew(2, item, CRowFiles(2, CUUID(1), L"file", 4, 0, false));
    receiver.OnRowDelete(2, item);
    EXPECT_EQ(m_target->PendingCount(), 2u);
    ASSERT_TRUE(kez::win::DestroyWindowHandle(m_hWnd));
    m_hWnd = nullptr;
    EXPECT_EQ(m_target->PendingCount(), 0u);
    EXPECT_TRUE(m_received.empty());
    // The handle member is null now: nothing is posted and the record goes at once.
    receiver.OnRowDelete(2, item);
    EXPECT_TRUE(m_received.empty());
}

} // namespace

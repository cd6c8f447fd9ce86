#include "UserSettingsServersFixture.h"

#include "base/utilities/TextConversion.h"
#include "gui/serverdiff/usersettings/UserSettingsUserMapping.h"

#include <gtest/gtest.h>

namespace kez::serverdiff::test {

namespace {

using kez::engine::GroupRecord;
using kez::engine::UserRecord;

class SDRemoteUserSettingsMapping : public UserSettingsServersTest
{
protected:
    CUserSettingsConsoleServers servers;
};

// A user missing on the target is made there under its own id, with its group (found there by
// name, else made with its own id) and with the password it has on the source.
TEST_F(SDRemoteUserSettingsMapping, MissingUserIsMadeOnTheTargetWithItsGroupAndPassword)
{
    ASSERT_NO_FATAL_FAILURE(MakeRight());
    CVDBConstants::DBERROR error;
    unsigned reviewers = 0;
    ASSERT_TRUE(left.engine->AddGroup(left.admin, {0, "Reviewers", 0, true}, reviewers, error)) << error.GetText();
    int dora = 0;
    int eve = 0;
    ASSERT_TRUE(left.engine->AddUser(left.admin, {0, "dora", "Dora Lind", 0, static_cast<int>(reviewers), {}, true},
                                     "Dora-Passw0rd!", dora, error))
        << error.GetText();
    ASSERT_TRUE(left.engine->AddUser(left.admin, {0, "eve", "Eve Holm", 0, static_cast<int>(artistsId), {}, true},
                                     "Eve-Passw0rd!", eve, error))
        << error.GetText();
    ASSERT_NO_FATAL_FAILURE(Attach(left));
    ASSERT_NO_FATAL_FAILURE(Attach(right));

    CUserSettingsUserMapping mapping(servers);
    boxes.QueueAnswers({IDYES, IDYES});
    EXPECT_EQ(mapping.TranslateUser(static_cast<std::uint16_t>(dora), left.id, right.id), dora);
    EXPECT_EQ(mapping.TranslateUser(static_cast<std::uint16_t>(eve), left.id, right.id), eve);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_TRUE(boxes.Boxes()[0].text.starts_with(L"The user 'dora' (id=" + std::to_wstring(dora) + L")"))
        << kez::utils::WideToUtf8(boxes.Boxes()[0].text);

    UserRecord made;
    ASSERT_TRUE(right.engine->GetUser(right.admin, dora, made, error)) << error.GetText();
    EXPECT_EQ(made.name, "dora");
    EXPECT_EQ(made.fullName, "Dora Lind");
    EXPECT_EQ(made.groupId, static_cast<int>(reviewers));
    GroupRecord group;
    ASSERT_TRUE(right.engine->GetGroup(right.admin, reviewers, group, error)) << error.GetText();
    EXPECT_EQ(group.name, "Reviewers");
    ASSERT_TRUE(right.engine->GetUser(right.admin, eve, made, error)) << error.GetText();
    EXPECT_EQ(made.groupId, static_cast<int>(artistsId));
    EXPECT_TRUE(LogsIn(right, "dora", "Dora-Passw0rd!"));
    EXPECT_TRUE(LogsIn(right, "eve", "Eve-Passw0rd!"));
    EXPECT_FALSE(LogsIn(right, "dora", ""));
}

// The console logged in to the source as a plain user cannot read a password there: the user
// is not made, without a password of its own or any other.
TEST_F(SDRemoteUserSettingsMapping, MissingUserIsNotMadeWithoutAnAdministratorOnTheSource)
{
    ASSERT_NO_FATAL_FAILURE(MakeRight());
    CVDBConstants::DBERROR error;
    int dora = 0;
    ASSERT_TRUE(
        left.engine->AddUser(left.admin, {0, "dora", "Dora Lind", 0, 2, {}, true}, "Dora-Passw0rd!", dora, error))
        << error.GetText();
    ASSERT_NO_FATAL_FAILURE(Attach(left, L"carl", L"Carl-Passw0rd!"));
    ASSERT_NO_FATAL_FAILURE(Attach(right));

    CUserSettingsUserMapping mapping(servers);
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(mapping.TranslateUser(static_cast<std::uint16_t>(dora), left.id, right.id), 0);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last().text, CUserSettingsUserMapping::kUserNotCreated);
    UserRecord none;
    EXPECT_FALSE(right.engine->FindUser(right.admin, "dora", none, error));
}

// A user of the same name under another id on the target gets that id after the question;
// one of the same id needs none.
TEST_F(SDRemoteUserSettingsMapping, UserOfTheSameNameGivesTheTargetsId)
{
    ASSERT_NO_FATAL_FAILURE(MakeRight());
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(right.engine->DeleteUser(right.admin, annaId, error)) << error.GetText();
    int zed = 0;
    int annaOnRight = 0;
    ASSERT_TRUE(right.engine->AddUser(right.admin, {0, "zed", "Zed", 0, 2, {}, true}, "Zed-Passw0rd!", zed, error));
    ASSERT_TRUE(right.engine->AddUser(right.admin, {0, "anna", "Anna Berg", 0, static_cast<int>(artistsId), {}, true},
                                      kAnnaPassword, annaOnRight, error));
    ASSERT_NE(annaOnRight, annaId);
    ASSERT_NO_FATAL_FAILURE(Attach(left));
    ASSERT_NO_FATAL_FAILURE(Attach(right));

    CUserSettingsUserMapping mapping(servers);
    boxes.QueueAnswer(IDYES);
    EXPECT_EQ(mapping.TranslateUser(static_cast<std::uint16_t>(annaId), left.id, right.id), annaOnRight);
    EXPECT_EQ(mapping.TranslateUser(static_cast<std::uint16_t>(carlId), left.id, right.id), carlId);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The user 'anna' exists on '" + servers.GetDisplayName(right.id) +
                                     L"' with a different user id (id=" + std::to_wstring(annaOnRight) +
                                     L")!\nContinue anyway?");
}

} // namespace

} // namespace kez::serverdiff::test

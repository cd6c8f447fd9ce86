/*
 * Drives the replace references wizard from its first page into the search and checks what page
 * two then shows. Rows for named objects are opened in a new sheet, a reference type and the
 * Common choice start the search, and the list, labels, buttons, message boxes and completions are
 * compared with the expected ones. The sheet works on the fixture's `selection` and `replacements`
 * by pointer, so the looping tests wait until it is gone before they delete the rows. A completion
 * of 0 stands for a wizard that ended without finishing.
 */
#include "ReplaceRefsWizardFixture.h"

namespace kez::replacerefs::test {
namespace {

using Page2 = CReplaceReferencesWizardPage2;

// With Common the list holds the references shared by all chosen objects, without it the union,
// each name once. Scenes a and b both use wood.png: the common search gives that one row, the
// other search gives four rows with wood.png listed a single time.
TEST_F(ReplaceRefsWizardTest, TheSearchListsTheReferencesOfTheChosenObjects)
{
    struct SCase
    {
        const char* what;
        std::vector<std::wstring> objects;
        std::wstring type;
        bool common;
        std::vector<std::wstring> expected; // in the list's order, by name
    };
    const SCase cases[] = {
        {"common to two scenes", {L"a.scn", L"b.scn"}, L"ALL", true, {L"wood.png"}},
        {"any of two scenes", {L"a.scn", L"b.scn"}, L"ALL", false, {L"box.geo", L"sky.png", L"stone.png", L"wood.png"}},
        {"images of two scenes", {L"a.scn", L"b.scn"}, L"IMAGE", false, {L"sky.png", L"stone.png", L"wood.png"}},
        {"common images of three scenes", {L"a.scn", L"e.scn", L"b.scn"}, L"IMAGE", true, {L"wood.png"}},
        {"geometries of one scene", {L"a.scn"}, L"GEOM", false, {L"box.geo"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        OpenNames(c.objects);
        Search(c.type, c.common);
        // ALL is kept as the number 4. For a named type the expected number is taken from the
        // first expected object, so a typed case needs at least one expected name, and that name
        // must be of the searched type.
        EXPECT_EQ(sheet->GetReferenceType(), c.type == L"ALL" ? 4 : objects.at(c.expected.front()).type);
        EXPECT_EQ(sheet->GetCommon(), c.common);
        EXPECT_EQ(ListedNames(), c.expected);
        EXPECT_EQ(Page2().GetSearchesStarted(), 1);
        EXPECT_EQ(Page2().GetSearchesFinished(), 1);
        for (const std::wstring& name : c.expected)
            EXPECT_EQ(ByText(name), L"---");
        // The first row is selected and shown; nothing can be finished yet.
        EXPECT_EQ(Page2().GetSingleSelection(), 0);
        EXPECT_EQ(Page2().GetReferenceName().DisplayedText().toStdWString(), L"'" + c.expected.front() + L"'");
        EXPECT_EQ(Page2().GetReplacementLabel().DisplayedText().toStdWString(), L"will NOT be replaced!");
        EXPECT_TRUE(sheet->IsButtonEnabled(ID_WIZBACK));
        EXPECT_FALSE(FinishEnabled());
        EXPECT_TRUE(Page2().GetReferencesList().GetSortOnHeaderClick());
        EXPECT_FALSE(Page2().GetRemoveButton().IsWindowVisible());
        EXPECT_TRUE(boxes.Boxes().empty());

        // The rows outlive the sheet and belong to the test here. They may be deleted only once
        // the sheet is gone, and the list must be empty before the next round opens its own rows.
        sheet->DestroyWindow();
        ASSERT_TRUE(WaitSheetGone());
        for (CRow* row : selection)
            delete row;
        selection.clear();
    }
}

// An empty result leads back to page one as long as a wider search remains: another type, ALL, or
// Common unchecked. With ALL and no Common nothing wider is left, so those two cases close the
// wizard.
TEST_F(ReplaceRefsWizardTest, ASearchWithoutReferencesSaysSoAndGoesBackOrCloses)
{
    struct SCase
    {
        const char* what;
        std::vector<std::wstring> objects;
        std::wstring type;
        bool common;
        std::wstring text;
        bool closes;
    };
    // The opening used for several objects. A single chosen object is named with its type in the
    // message instead, so the last two cases spell out their whole text.
    const std::wstring several = L"The objects you have chosen to replace references in do not contain any ";
    const SCase cases[] = {
        {"common of a type",
         {L"c.scn", L"d.scn"},
         L"IMAGE",
         true,
         several + L"common references of type 'IMAGE' that could be replaced.\nYou may like to choose another type "
                   L"or 'ALL' or uncheck 'Common' and try again.",
         false},
        {"common of any type",
         {L"c.scn", L"d.scn"},
         L"ALL",
         true,
         several + L"common references that could be replaced.\nYou may like to uncheck 'Common' and try again.",
         false},
        {"any of a type",
         {L"c.scn", L"d.scn"},
         L"IMAGE",
         false,
         several + L"references of type 'IMAGE' that could be replaced.\nPlease choose another type or 'ALL' and try "
                   L"again.",
         false},
        {"any of any type",
         {L"c.scn", L"d.scn"},
         L"ALL",
         false,
         several + L"references that could be replaced.\nThe wizard will now close automatically.",
         true},
        {"one object, any type",
         {L"c.scn"},
         L"ALL",
         false,
         L"The SCENE 'c.scn' does not contain any references that could be replaced.\nThe wizard will now close "
         L"automatically.",
         true},
        {"one object, a type",
         {L"c.scn"},
         L"GEOM",
         false,
         L"The SCENE 'c.scn' does not contain any references of type 'GEOM' that could be replaced.\nPlease choose "
         L"another type or 'ALL' and try again.",
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes and completions pile up over the rounds. Without clearing both, the checks for
        // exactly one box and one completion would count those of earlier cases.
        boxes.Clear();
        owner.completions.clear();
        OpenNames(c.objects);
        Search(c.type, c.common);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, c.text);
        if (c.closes) {
            ASSERT_TRUE(WaitSheetGone());
            EXPECT_EQ(owner.completions, (std::vector<WPARAM>{0}));
        } else {
            // The return to page one comes through the message loop, so the test runs the loop
            // until index 0 is active instead of checking at once.
            ASSERT_TRUE(kez::ui::test::RunLoopUntil([this] { return sheet->GetActiveIndex() == 0; }));
            EXPECT_TRUE(owner.completions.empty());
            sheet->DestroyWindow();
            ASSERT_TRUE(WaitSheetGone());
        }
        for (CRow* row : selection)
            delete row;
        selection.clear();
    }
}

TEST_F(ReplaceRefsWizardTest, BackAndNextKeepTheSearchUnlessTheChoiceChanged)
{
    OpenNames({L"a.scn", L"b.scn"});
    Search(L"ALL", false);
    // The drop reports DROPEFFECT_NONE although it is accepted. Whether it worked shows in the
    // pair it leaves, which maps the listed reference wood.png to its replacement sky.png.
    ASSERT_EQ(Drop(serverName, {Row(L"sky.png")}, ListedIndex(L"wood.png")).second, DROPEFFECT_NONE);
    Settle();
    ASSERT_EQ(Pairs(), (std::map<std::wstring, std::wstring>{{L"wood.png", L"sky.png"}}));

    Back();
    EXPECT_EQ(Page1().GetReferenceTypeBox().GetCurSel() >= 0, true);
    Next(L"ALL", false);
    Settle();
    // Type and Common are the same as before, so no second search starts. The count stays at 1,
    // and the four rows, the pair and the enabled Finish survive the way back and forth.
    EXPECT_EQ(Page2().GetSearchesStarted(), 1);
    EXPECT_EQ(ListedNames().size(), 4u);
    EXPECT_EQ(ByText(L"wood.png"), L"sky.png");
    EXPECT_EQ(Pairs().size(), 1u);
    EXPECT_TRUE(FinishEnabled());

    Back();
    Search(L"IMAGE", false);
    // The changed type starts a second search, which discards the pairs. wood.png is listed again,
    // but with the empty mark "---", and Finish is disabled until a new pair is made.
    EXPECT_EQ(Page2().GetSearchesStarted(), 2);
    EXPECT_EQ(ListedNames(), (std::vector<std::wstring>{L"sky.png", L"stone.png", L"wood.png"}));
    EXPECT_EQ(ByText(L"wood.png"), L"---");
    EXPECT_TRUE(replacements.empty());
    EXPECT_FALSE(FinishEnabled());
}

TEST_F(ReplaceRefsWizardTest, ClosingDuringTheSearchEndsItsThreads)
{
    OpenNames({L"a.scn", L"b.scn", L"e.scn"});
    Next(L"ALL", false);
    // Nothing waits for the search between Next and this close. The sheet has to end with a single
    // completion of 0 and without a message box, even if the search has not reported yet.
    sheet->PostMessage(WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitSheetGone());
    Settle();
    EXPECT_EQ(owner.completions, (std::vector<WPARAM>{0}));
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Rows arrive in portions; the item count follows every thousand and once at the end.
TEST_F(ReplaceRefsWizardTest, ManyReferencesSetTheItemCountInThousands)
{
    // The bulk data goes to the server through a session of the test's own, which is closed before
    // the wizard opens.
    CVDBConstants::DBERROR error;
    std::shared_ptr<kez::engine::IServerEngine> engine;
    ASSERT_TRUE(kez::engine::ServerConnector::Connect("LOCALHOST", "Studio", kez::test::kPort, engine, error));
    kez::engine::SessionOpenRequest request;
    request.appName = "replace references test";
    kez::engine::SessionId session = 0;
    ASSERT_TRUE(engine->OpenSession(request, session, error));
    kez::engine::UserRecord user;
    ASSERT_TRUE(engine->Login(session, "Administrator", kez::test::kAdminPassword, user, error));
    CUUID bulk;
    ASSERT_TRUE(engine->AddContainer(session, CUUID(), "bulk", CRowFiles::kTypeFolder, bulk, error));
    std::vector<kez::engine::NewFileRecord> files(2500);
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].name = "tex" + std::to_string(i) + ".png";
        files[i].type = kImage;
    }
    std::vector<CUUID> uuids;
    ASSERT_TRUE(engine->AddFiles(session, bulk, files, uuids, error)) << error.GetText();
    // c.scn has no references before this call, as the empty searches above show, so the wizard
    // must list exactly these 2500 images.
    ASSERT_TRUE(engine->SetReferences(session, objects.at(L"c.scn").uuid, uuids, error)) << error.GetText();
    engine->CloseSession(session, true);

    OpenNames({L"c.scn"});
    Search(L"ALL", false);
    EXPECT_EQ(Page2().GetReferencesList().GetRowCount(), 2500u);
    // For 2500 rows the count is set at 1000 and at 2000, and the remaining 500 are covered by the
    // final step.
    EXPECT_EQ(Page2().GetItemCountSteps(), (std::vector<std::size_t>{1000, 2000, 2500}));
    EXPECT_EQ(Page2().GetReferencesList().GetItemCount(), 2500);
    EXPECT_EQ(Page2().GetSearchesFinished(), 1);
}

} // namespace
} // namespace kez::replacerefs::test

namespace kez::replacerefs::test {
namespace {

// The wizard's server is not connected when the search is prepared.
TEST_F(ReplaceRefsWizardTest, ASearchThatCannotStartClosesTheWizard)
{
    // The row and the sheet both carry this server id, so the sheet and its first page can still
    // be created. The missing connection is noticed only when Next prepares the search.
    constexpr std::uint16_t kNotConnected = 200;
    selection = {new CRowFiles(kNotConnected, objects.at(L"a.scn").uuid, L"a.scn", kScene, 10, false)};
    sheet =
        new CReplaceReferencesWizardSheet(&owner, owner.completion, L"a.scn", kNotConnected, &selection, &replacements);
    ASSERT_TRUE(sheet->Create(&owner, CReplaceReferencesWizardSheet::kCreateStyle, 0));
    sheetWindow = sheet->GetSafeHwnd();
    // Emptied just before Next is pressed, so the failed assertion found below must come from that
    // step and not from opening the sheet.
    KezDebug::GetRecordingErrorReportUi().Reset();
    ASSERT_TRUE(sheet->PressButton(PSBTN_NEXT));
    ASSERT_TRUE(WaitSheetGone());
    EXPECT_EQ(KezDebug::GetRecordingErrorReportUi().GetLastReport().report.kind, KezDebug::eFailedAssertion);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, L"The server is not available anymore!\nThe dialog will now be automatically closed!");
    Settle();
    EXPECT_EQ(owner.completions, (std::vector<WPARAM>{0}));
}

} // namespace
} // namespace kez::replacerefs::test

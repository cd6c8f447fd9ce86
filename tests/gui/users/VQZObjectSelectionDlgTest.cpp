/*
 * Runs the folder/project selection dialog modally against the fixture's server and compares its
 * tree, labels and results with a small container tree. SetUp builds the containers, Make creates
 * a dialog for a start object and a kind, and RunModalWithSteps hands the dialog's widget to the
 * listed steps in order. The last step clicks OK or Cancel, which ends the modal run and gives the
 * result code; the selection getters are read from the dialog object afterwards. A counting
 * subclass records whose children were requested, so the tests can check that a level is loaded
 * when needed and not again.
 */
#include "gui/users/VQZObjectSelectionDlg.h"

#include "UsersFixture.h"
#include "base/utilities/RecordingErrorReportUi.h"
#include "gui/controls/ModalDriver.h"
#include "gui/explore/tree/ObjectTypeImages.h"
#include "gui/platform/ui/Edit.h"
#include "gui/platform/ui/Static.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace kez::users::test {
namespace {

using kez::test::ButtonOf;
using kez::test::DlgItemOf;
using kez::test::DlgItemTextOf;
using kez::test::RunModalWithSteps;
using Step = std::function<void(QWidget&)>;

// These values serve both as container types and as the dialog's kind argument. As bits they also
// form the kind mask: 1 | 2 = 3 stands for folders and projects together.
constexpr std::uint16_t kFolder = 1;
constexpr std::uint16_t kProject = 2;

// Counts the enumerations and the parents they were for.
class CountingObjectSelectionDlg : public CVQZObjectSelectionDlg
{
public:
    using CVQZObjectSelectionDlg::CVQZObjectSelectionDlg;

    // Keeps call order and repeats, so comparing the whole vector checks both the order of loading
    // and that no level was loaded twice. A null CUUID stands for the top level.
    std::vector<CUUID> enumerated;

protected:
    // Notes the parent before delegating, so a request is recorded even when the base class finds
    // nothing. The base result is passed on unchanged to keep the dialog's behaviour the same as
    // without counting.
    int CallEnumTree(CKezDbServerBase* connection, const CUUID& parent) override
    {
        enumerated.push_back(parent);
        return CVQZObjectSelectionDlg::CallEnumTree(connection, parent);
    }
};

std::wstring Caption(QWidget& w)
{
    return w.windowTitle().toStdWString();
}

// Reads what the tree holds at this moment, in display order; TVI_ROOT gives the top level. It
// does not expand anything, so a level that is not loaded yet comes back as an empty vector.
std::vector<std::wstring> ChildTexts(CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<std::wstring> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

// The comparison is exact, including case, and looks at direct children only. A missing text gives
// nullptr, which callers check before using the item further.
HTREEITEM Child(CTreeCtrl& tree, HTREEITEM parent, const std::wstring& text)
{
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
        if (tree.GetItemText(item) == text)
            return item;
    return nullptr;
}

// A: Zed (project), alpha, B (with C), beta, empty; the top level also holds P (project), the
// server's own project "data" and the fixture's "work".
class ObjectSelectionDlgTest : public UsersFixture
{
protected:
    // Parents are created before their children because the child calls need the parent's id. The
    // base SetUp has to run first, as it provides the server the containers go into.
    void SetUp() override
    {
        UsersFixture::SetUp();
        a = AddContainer(CUUID(), "A", kFolder);
        b = AddContainer(a, "B", kFolder);
        c = AddContainer(b, "C", kFolder);
        // Gives C a child, so that the start object test can see C expanded and not merely
        // selected.
        AddContainer(c, "D", kFolder);
        // Added in reverse order, so the sorted order expected later cannot come from the order of
        // creation.
        for (const char* name : {"beta", "alpha"})
            AddContainer(a, name, kFolder);
        AddContainer(a, "empty", kFolder);
        zed = AddContainer(a, "Zed", kProject);
        AddContainer(CUUID(), "P", kProject);
        // A file inside A, which must not turn up among A's children in the tree.
        AddFile("scene", kTypeScene, 10, &a);
    }

    // Fixes the folders flag to true and the multi flag to false, since RefusedUsesAreReported
    // shows that other values raise an error report. Tests therefore vary just the start object
    // and the kind. A null start means no preselection, and kind 0 covers folders and projects.
    std::unique_ptr<CountingObjectSelectionDlg> Make(const CUUID& start, std::uint16_t kind = 0)
    {
        const bool folders = true;
        const bool multi = false;
        return std::make_unique<CountingObjectSelectionDlg>(nullptr, &serverId, &start, &folders, &kind, &multi);
    }

    CUUID a, b, c, zed;
};

TEST_F(ObjectSelectionDlgTest, WithoutStartObjectShowsTheTopLevelAndReturnsNothing)
{
    auto dlg = Make(CUUID());
    const INT_PTR result = RunModalWithSteps(
        *dlg, {[&](QWidget& w) {
                   EXPECT_EQ(Caption(w), L"Select folder/project on Kez QZ Server "
                                         L"'Studio@LOCALHOST'");
                   EXPECT_EQ(DlgItemTextOf(w, CVQZObjectSelectionDlg::IDC_ST_OBJECTS),
                             L"Folders/projects on Kez QZ Server 'Studio@LOCALHOST':");
                   CVTreeCtrlEx& tree = dlg->GetTree();
                   // Projects come before folders, and each group is sorted by name: data and P
                   // are projects, A and work are folders.
                   EXPECT_EQ(ChildTexts(tree, TVI_ROOT), (std::vector<std::wstring>{L"data", L"P", L"A", L"work"}));
                   EXPECT_EQ(tree.GetSelectedItem(), nullptr);
                   // A shows a plus sign but has no child items yet. Its level is fetched on
                   // expansion, so code that walks the tree must expand an item before looking for
                   // its children.
                   EXPECT_EQ(tree.GetChildItem(Child(tree, TVI_ROOT, L"A")), nullptr);
                   EXPECT_TRUE(tree.ItemHasChildren(Child(tree, TVI_ROOT, L"A")));
                   // "work" has no content, so no plus sign.
                   EXPECT_FALSE(tree.ItemHasChildren(Child(tree, TVI_ROOT, L"work")));
               },
               [](QWidget& w) { ButtonOf(w, IDOK)->click(); }});
    // OK is accepted without a selection, so IDOK alone does not tell a caller that an object was
    // chosen; the object id has to be tested for null.
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(dlg->GetSelectedObject().IsNull());
    EXPECT_EQ(dlg->GetSelectedType(), 0u);
    EXPECT_EQ(dlg->GetPath(), L"");
    // One request for the top level was enough, so A's plus sign was set without enumerating A's
    // own children.
    EXPECT_EQ(dlg->enumerated, std::vector<CUUID>{CUUID()});
}

TEST_F(ObjectSelectionDlgTest, OpensDownToTheStartObjectAndSelectsIt)
{
    auto dlg = Make(c);
    const INT_PTR result = RunModalWithSteps(
        *dlg,
        {[&](QWidget& w) {
             CVTreeCtrlEx& tree = dlg->GetTree();
             HTREEITEM itemA = Child(tree, TVI_ROOT, L"A");
             HTREEITEM itemB = Child(tree, itemA, L"B");
             HTREEITEM itemC = Child(tree, itemB, L"C");
             // A failed ASSERT leaves just this lambda, not the test, so the next step can still
             // click OK and end the modal run.
             ASSERT_NE(itemC, nullptr);
             EXPECT_EQ(tree.GetSelectedItem(), itemC);
             // The start object is expanded as well as selected, which is why D is present and c
             // is the last entry in the enumeration record.
             EXPECT_NE(tree.GetItemState(itemC, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
             EXPECT_EQ(ChildTexts(tree, itemC), std::vector<std::wstring>{L"D"});
             // Projects first, then folders by name regardless of case; no files.
             EXPECT_EQ(ChildTexts(tree, itemA), (std::vector<std::wstring>{L"Zed", L"alpha", L"B", L"beta", L"empty"}));
             EXPECT_FALSE(tree.ItemHasChildren(Child(tree, itemA, L"empty")));
             EXPECT_EQ(DlgItemTextOf(w, CVQZObjectSelectionDlg::IDC_ED_SELECTED), L"A\\B\\C");
             EXPECT_EQ(DlgItemTextOf(w, CVQZObjectSelectionDlg::IDC_ST_SELECTED), L"Selected folder:");
             int image = 0, selected = 0;
             tree.GetItemImage(itemC, image, selected);
             EXPECT_EQ(image, kez::explore::GetImageIndexForObjectType(kFolder));
             // The image for the selected state is expected directly after the normal one in the
             // image list, so the two have to stay neighbours.
             EXPECT_EQ(selected, image + 1);
         },
         [](QWidget& w) { ButtonOf(w, IDOK)->click(); }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg->GetSelectedObject(), c);
    EXPECT_EQ(dlg->GetSelectedType(), kFolder);
    EXPECT_EQ(dlg->GetPath(), L"A\\B\\C");
    EXPECT_EQ(dlg->GetName(), L"C");
    // The top level and the levels below A, B and C, each once.
    EXPECT_EQ(dlg->enumerated, (std::vector<CUUID>{CUUID(), a, b, c}));
}

TEST_F(ObjectSelectionDlgTest, SelectingShowsTheKindAndLoadsEachLevelOnce)
{
    auto dlg = Make(CUUID());
    // Kept outside the steps because all of them use the handle; it stays usable while the dialog
    // runs, as collapsing A does not remove its item.
    HTREEITEM itemA = nullptr;
    const auto tree = [&]() -> CVTreeCtrlEx& { return dlg->GetTree(); };
    const INT_PTR result = RunModalWithSteps(
        *dlg, {[&](QWidget&) {
                   itemA = Child(tree(), TVI_ROOT, L"A");
                   ASSERT_NE(itemA, nullptr);
                   EXPECT_TRUE(tree().Expand(itemA, TVE_EXPAND));
                   EXPECT_TRUE(tree().Expand(itemA, TVE_COLLAPSE));
                   // The second expansion finds A's children already in place, so the record below
                   // holds a once despite two expansions.
                   EXPECT_TRUE(tree().Expand(itemA, TVE_EXPAND));
                   EXPECT_EQ(dlg->enumerated, (std::vector<CUUID>{CUUID(), a}));
                   // The labels that follow from this selection are checked in the next step,
                   // after this one has returned.
                   tree().SelectItem(Child(tree(), itemA, L"Zed"));
               },
               [&](QWidget& w) {
                   EXPECT_EQ(DlgItemTextOf(w, CVQZObjectSelectionDlg::IDC_ST_SELECTED), L"Selected project:");
                   EXPECT_EQ(DlgItemTextOf(w, CVQZObjectSelectionDlg::IDC_ED_SELECTED), L"A\\Zed");
                   tree().SelectItem(Child(tree(), itemA, L"alpha"));
               },
               [&](QWidget& w) {
                   EXPECT_EQ(DlgItemTextOf(w, CVQZObjectSelectionDlg::IDC_ST_SELECTED), L"Selected folder:");
                   // A folder whose enumeration finds nothing loses its plus sign.
                   HTREEITEM alpha = Child(tree(), itemA, L"alpha");
                   // Adds nothing to the enumeration record, which still ends with A's level when
                   // it is compared after the run.
                   tree().Expand(alpha, TVE_EXPAND);
                   EXPECT_FALSE(tree().ItemHasChildren(alpha));
                   ButtonOf(w, IDCANCEL)->click();
               }});
    EXPECT_EQ(result, IDCANCEL);
    // Each level loaded at most once: alpha is empty, so it was never enumerated.
    EXPECT_EQ(dlg->enumerated, (std::vector<CUUID>{CUUID(), a}));
}

TEST_F(ObjectSelectionDlgTest, TheKindChoosesWhatIsEnumerated)
{
    struct Case
    {
        std::uint16_t kind;
        int mask;
        std::vector<std::wstring> topLevel;
    };
    // The mask selects the types shown: kind 0 becomes 3 and lists all four containers, kind 1
    // keeps the folders A and work, kind 2 keeps the projects data and P.
    const std::vector<Case> cases = {
        {0, 3, {L"data", L"P", L"A", L"work"}},
        {1, 1, {L"A", L"work"}},
        {2, 2, {L"data", L"P"}},
    };
    // Inside the loop c is the case and hides the fixture's folder id of the same name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto dlg = Make(CUUID(), c.kind);
        EXPECT_EQ(dlg->GetKindMask(), c.mask);
        RunModalWithSteps(*dlg, {[&](QWidget& w) {
            EXPECT_EQ(ChildTexts(dlg->GetTree(), TVI_ROOT), c.topLevel);
            ButtonOf(w, IDCANCEL)->click();
        }});
    }
}

TEST_F(ObjectSelectionDlgTest, RefusedUsesAreReported)
{
    struct Case
    {
        bool folders;
        std::uint16_t kind;
        bool multi;
        int mask;
        const wchar_t* message;
    };
    const wchar_t* types = L"CVQZObjectSelectionDlg is not yet ready for usage of other types except folders/projects!";
    // The constructor alone raises the report, so no dialog is run here. A mask is set even for a
    // refused use: kind 0 without the folders flag gives 0, the other three cases give 3.
    const std::vector<Case> cases = {
        {false, 0, false, 0, types},
        {false, 1, false, 3, types},
        {true, 3, false, 3, types},
        {true, 0, true, 3, L"CVQZObjectSelectionDlg is not yet ready for multi selection usage!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The recorder is shared by all cases, so without the reset the count of 1 below would
        // hold for the first case only.
        KezDebug::GetRecordingErrorReportUi().Reset();
        const CUUID start;
        CVQZObjectSelectionDlg dlg(nullptr, &serverId, &start, &c.folders, &c.kind, &c.multi);
        EXPECT_EQ(dlg.GetKindMask(), c.mask);
        // Has to be an ASSERT, because the next line reads the last report and needs one to exist.
        ASSERT_EQ(KezDebug::GetRecordingErrorReportUi().GetReportCount(), 1u);
        const KezDebug::SErrorReport report = KezDebug::GetRecordingErrorReportUi().GetLastReport().report;
        EXPECT_EQ(report.kind, KezDebug::eInvalidCaseValue);
        EXPECT_EQ(report.message, c.message);
    }
}

TEST_F(ObjectSelectionDlgTest, WithoutAServerTheTreeStaysEmptyAndOkKeepsTheStart)
{
    // An id that belongs to no registered server, so the texts lack the server name and there is
    // nothing to enumerate.
    const std::uint16_t unknown = 200;
    const bool folders = true, multi = false;
    const std::uint16_t kind = 0;
    CVQZObjectSelectionDlg dlg(nullptr, &unknown, &c, &folders, &kind, &multi);
    const INT_PTR result = RunModalWithSteps(
        dlg, {[&](QWidget& w) {
                  EXPECT_EQ(Caption(w), L"Select folder/project");
                  EXPECT_EQ(DlgItemTextOf(w, CVQZObjectSelectionDlg::IDC_ST_OBJECTS), L"Folders/projects:");
                  EXPECT_EQ(dlg.GetTree().GetCount(), 0u);
              },
              [](QWidget& w) { ButtonOf(w, IDOK)->click(); }});
    EXPECT_EQ(result, IDOK);
    // OK returns the start object although the tree never showed it. Its type stays 0, because no
    // item was there to supply one.
    EXPECT_EQ(dlg.GetSelectedObject(), c);
    EXPECT_EQ(dlg.GetSelectedType(), 0u);
    EXPECT_EQ(dlg.GetPath(), L"");
}

} // namespace
} // namespace kez::users::test

// The add-on tree's commands against the embedded server: each writes through the library's
// add-on calls, and the tree changes only when the server's notifications come back.
#include "AddOnsTreeFixture.h"

#include "base/platform/dbcommon/VQZAddon.h"
#include "base/platform/dbcommon/VQZAddonData.h"

#include <QLineEdit>
#include <QTreeView>

namespace kez::addons::test {
namespace {

using V = CVAddOnsViewInfo;

// Common ground of both editing suites. The server holds draft, published and retired templates,
// as what a command may do depends on the stage, and results are read from the caches, where they
// arrive with the server's notifications.
class EditingFixture : public AddOnsTreeTest
{
public:
    // Alpha (1) with the draft "Draft one" (Title, Clip), Beta (2) with the published "Kez pub"
    // and the retired "Old", and the draft "Loose" of no group.
    void MakeServer()
    {
        // Ids 1 and 2 are taken, which makes 3 the sort id a new group is expected to get.
        SetGroups({Group(1, "Alpha", 1), Group(2, "Beta", 2)});
        AddTemplate(MakeTemplate("Draft one", eStageDraft, Id(1), {"Title", "Clip"}));
        AddTemplate(MakeTemplate("Kez pub", eStagePublished, Id(2), {"X"}, 1, eTemplateTypeKez));
        AddTemplate(MakeTemplate("Old", eStageRetired, Id(2), {"Y"}, 2));
        // The null group id leaves Loose ungrouped; its single entry serves the cases where the
        // last entry must stay.
        AddTemplate(MakeTemplate("Loose", eStageDraft, CUUID(), {"A"}));
        ASSERT_TRUE(WaitFor([&] { return CachedTemplates().size() == 4 && CachedGroups().size() == 2; }));
    }

    // Runs a command the way the popup menu would: the item fills the view's context first, since
    // the command acts on that context and nothing is selected here. Call it inside
    // ASSERT_NO_FATAL_FAILURE, or a test goes on after a missing item.
    void Run(const wchar_t* context, UINT command)
    {
        HTREEITEM item = Find(context);
        ASSERT_NE(item, nullptr) << context;
        ASSERT_TRUE(view->FillContext(item));
        view->OnCommandRange(command);
    }

    std::vector<std::string> EntriesOf(const std::string& name)
    {
        std::vector<std::string> names;
        if (const std::optional<CVQZTemplate> templ = Cached(name))
            for (std::size_t index = 0; index < templ->SizeOfSubEntries(); ++index)
                names.push_back(templ->GetSubEntry(index)->GetName());
        return names;
    }
    // The pointer leads into the member set, which the next call replaces, so use it before
    // calling again. A pointer into a local copy would dangle on return.
    const CVQZTemplateGroup* CachedGroup(const std::string& name)
    {
        groups = CachedGroups();
        for (const CVQZTemplateGroup& group : groups)
            if (group.GetName() == name)
                return &group;
        return nullptr;
    }

    std::set<CVQZTemplateGroup> groups;
};

using Entries = std::vector<std::string>;

// One row of the command table: the answers are queued, the command runs on the context item, and
// then the outcome is compared. An empty answer queues no input. The done condition is polled
// until it holds, so it must not change the server or the view.
struct SOperation
{
    const char* name;
    const wchar_t* context;
    UINT command;
    // Queues the dialogs' and boxes' answers.
    std::function<void(CTestViewInfo&)> answer;
    // The server's state afterwards, as the console's caches see it.
    std::function<bool(EditingFixture&)> done;
    // The messages the view showed, in order.
    std::vector<std::wstring> messages;
};

// Stands in for the template dialog: enters the name, adds one entry and confirms with true. The
// name is captured by copy, as the function runs long after this call has returned.
std::function<bool(CVQZTemplate&)> NameTemplate(const std::string& name)
{
    return [name](CVQZTemplate& edited) {
        edited.GetValues().SetName(name);
        edited.AddSubEntry(Entry("E1"));
        return true;
    };
}
// The entry dialog's counterpart; it sets just the name, so the other fields keep what the view
// put in.
std::function<bool(CVQZTemplateEntry&)> NameEntry(const std::string& name)
{
    return [name](CVQZTemplateEntry& edited) {
        edited.SetName(name);
        return true;
    };
}
std::function<bool(CVQZTemplateGroup&)> NameGroup(const std::string& name)
{
    return [name](CVQZTemplateGroup& edited) {
        edited.SetName(name);
        return true;
    };
}
// Compares names and order together, so one condition serves adding, moving and removing. Both
// arguments are copied into the closure, as it outlives them.
std::function<bool(EditingFixture&)> EntriesAre(const std::string& templ, Entries expected)
{
    return [templ, expected](EditingFixture& f) { return f.EntriesOf(templ) == expected; };
}
std::function<bool(EditingFixture&)> StageIs(const std::string& templ, EVStage stage)
{
    // The template is asked for first, because reading through an empty optional is undefined.
    return [templ, stage](EditingFixture& f) { return f.Cached(templ) && f.Cached(templ)->GetStage() == stage; };
}

// Built on the first call and shared from then on. Each row starts from the state MakeServer()
// sets up, so rows don't build on one another and may be put in any order.
const std::vector<SOperation>& Operations()
{
    static const std::vector<SOperation> operations = {
        {"CreateAddOnInTheContextGroup",
         L"Title",
         V::ID_CREATE_ADDON,
         [](CTestViewInfo& v) { v.templateDialogs.push_back(NameTemplate("New one")); },
         [](EditingFixture& f) {
             // With an entry as context the new add-on goes to the group of the entry's template:
             // Title sits in Draft one, and that in Alpha. The condition asks for the cached
             // template and for its row under Alpha, as the tree may follow later.
             const auto made = f.Cached("New one");
             return made && made->GetGroupID() == EditingFixture::Id(1) && made->GetSortID() == 2 &&
                    made->GetStage() == eStageDraft && f.Find(L"New one", f.Find(L"Alpha"));
         },
         {}},
        {"CreateAddOnWithATakenNameReopensTheDialog",
         L"Loose",
         V::ID_CREATE_ADDON,
         [](CTestViewInfo& v) {
             // Two answers are queued, the taken name and then a cancel of the reopened dialog.
             // The condition wants the queue empty, which shows that the dialog came up twice.
             v.templateDialogs.push_back(NameTemplate("Loose"));
             v.templateDialogs.push_back([](CVQZTemplate& edited) { return edited.GetName() == "Loose" && false; });
         },
         [](EditingFixture& f) { return f.CachedTemplates().size() == 4 && f.view->templateDialogs.empty(); },
         {L"An add-on with the name 'Loose'\ndoes already exist.\nPlease choose another name."}},
        {"CreateGroup",
         L"Loose",
         V::ID_CREATE_ADDON_GROUP,
         [](CTestViewInfo& v) { v.groupDialogs.push_back(NameGroup("Gamma")); },
         [](EditingFixture& f) {
             // Alpha and Beta have 1 and 2, so the new group goes last with 3; it must also have
             // got an id and a row of its own.
             const CVQZTemplateGroup* made = f.CachedGroup("Gamma");
             return made && made->GetSortID() == 3 && !made->GetID().IsNull() && f.Find(L"Gamma");
         },
         {}},
        {"CreateGroupWithATakenName",
         L"Loose",
         V::ID_CREATE_ADDON_GROUP,
         [](CTestViewInfo& v) { v.groupDialogs.push_back(NameGroup("Alpha")); },
         [](EditingFixture& f) { return f.CachedGroups().size() == 2; },
         {L"An add-on group with the name 'Alpha'\ndoes already exist.\nPlease choose another name."}},
        {"AddEntryAtTheEnd",
         L"Draft one",
         V::ID_ADD_ENTRY,
         [](CTestViewInfo& v) { v.entryDialogs.push_back(NameEntry("Third")); },
         EntriesAre("Draft one", {"Title", "Clip", "Third"}),
         {}},
        {"AddEntryOfATakenName",
         L"Draft one",
         V::ID_ADD_ENTRY,
         [](CTestViewInfo& v) { v.entryDialogs.push_back(NameEntry("Title")); },
         EntriesAre("Draft one", {"Title", "Clip"}),
         {L"An entry with this name does already exist!"}},
        {"InsertEntryBeforeTheContextEntry",
         L"Clip",
         V::ID_INSERT_ENTRY,
         [](CTestViewInfo& v) { v.entryDialogs.push_back(NameEntry("Between")); },
         EntriesAre("Draft one", {"Title", "Between", "Clip"}),
         {}},
        {"MoveEntryDown", L"Title", V::ID_MOVE_ENTRY_DOWN, nullptr, EntriesAre("Draft one", {"Clip", "Title"}), {}},
        {"MoveEntryUp", L"Clip", V::ID_MOVE_ENTRY_UP, nullptr, EntriesAre("Draft one", {"Clip", "Title"}), {}},
        {"MoveEntryToTheBottom",
         L"Title",
         V::ID_MOVE_ENTRY_TO_BOTTOM,
         nullptr,
         EntriesAre("Draft one", {"Clip", "Title"}),
         {}},
        {"MoveEntryToTheTop",
         L"Clip",
         V::ID_MOVE_ENTRY_TO_TOP,
         nullptr,
         EntriesAre("Draft one", {"Clip", "Title"}),
         {}},
        {"RemoveEntry",
         L"Title",
         V::ID_REMOVE,
         [](CTestViewInfo& v) { v.answers.push_back(IDYES); },
         EntriesAre("Draft one", {"Clip"}),
         {L"Do you really want to remove the entry 'Title'?"}},
        {"RemoveEntryAnsweredNo",
         L"Title",
         V::ID_REMOVE,
         [](CTestViewInfo& v) { v.answers.push_back(IDNO); },
         EntriesAre("Draft one", {"Title", "Clip"}),
         {L"Do you really want to remove the entry 'Title'?"}},
        {"TheOnlyEntryIsNotRemoved", L"A", V::ID_REMOVE, nullptr, EntriesAre("Loose", {"A"}), {}},
        {"RemoveDraftTemplateWithoutCounting",
         L"Loose",
         V::ID_REMOVE,
         [](CTestViewInfo& v) { v.answers.push_back(IDYES); },
         [](EditingFixture& f) { return !f.Cached("Loose") && !f.Find(L"Loose"); },
         {L"Do you really want to remove the add-on 'Loose'?"}},
        {"RemoveUnassignedRetiredTemplate",
         L"Old",
         V::ID_REMOVE,
         [](CTestViewInfo& v) { v.answers.push_back(IDYES); },
         [](EditingFixture& f) { return !f.Cached("Old"); },
         {L"Do you really want to remove the add-on 'Old'?"}},
        {"PublishedTemplateIsNotRemoved",
         L"Kez pub",
         V::ID_REMOVE,
         nullptr,
         [](EditingFixture& f) { return f.Cached("Kez pub").has_value(); },
         {}},
        {"RemoveGroup",
         L"Alpha",
         V::ID_REMOVE,
         [](CTestViewInfo& v) { v.answers.push_back(IDYES); },
         [](EditingFixture& f) {
             // Removing a group doesn't remove its templates: Draft one has to turn up under the
             // first root item, the one for ungrouped templates.
             return !f.CachedGroup("Alpha") && f.Find(L"Draft one", f.Tree().GetRootItem()) && !f.Find(L"Alpha");
         },
         {L"Do you really want to remove the add-on group 'Alpha'?"}},
        {"Publish",
         L"Clip",
         V::ID_PUBLISH,
         [](CTestViewInfo& v) { v.answers.push_back(IDYES); },
         StageIs("Draft one", eStagePublished),
         {L"Do you really want to publish the add-on 'Draft one'?"}},
        {"Retire",
         L"Kez pub",
         V::ID_PUBLISH,
         [](CTestViewInfo& v) { v.answers.push_back(IDYES); },
         StageIs("Kez pub", eStageRetired),
         {L"Do you really want to retire the add-on 'Kez pub'?"}},
        {"Republish",
         L"Old",
         V::ID_PUBLISH,
         [](CTestViewInfo& v) { v.answers.push_back(IDYES); },
         StageIs("Old", eStagePublished),
         {L"Do you really want to republish the add-on 'Old'?"}},
        {"PublishAnsweredNo",
         L"Draft one",
         V::ID_PUBLISH,
         [](CTestViewInfo& v) { v.answers.push_back(IDNO); },
         StageIs("Draft one", eStageDraft),
         {L"Do you really want to publish the add-on 'Draft one'?"}},
        {"TemplateProperties",
         L"Draft one",
         V::ID_PROPERTIES,
         [](CTestViewInfo& v) {
             v.templateDialogs.push_back([](CVQZTemplate& edited) {
                 edited.GetValues().SetComment("changed");
                 return true;
             });
         },
         [](EditingFixture& f) {
             // The taken names are those of the other templates, whatever their group or stage.
             // The edited one's own name is left out, so keeping it is no clash.
             return f.Cached("Draft one")->GetValues().GetComment() == "changed" &&
                    f.view->takenNames.back() == std::set<std::wstring>{L"Kez pub", L"Old", L"Loose"};
         },
         {}},
        {"EntryProperties",
         L"Clip",
         V::ID_PROPERTIES,
         [](CTestViewInfo& v) { v.entryDialogs.push_back(NameEntry("Clap")); },
         [](EditingFixture& f) {
             // For an entry the taken names come from its own template alone: Title, but not X, Y
             // or A of the others. As the template is a draft, the dialog opens for editing.
             return f.EntriesOf("Draft one") == Entries{"Title", "Clap"} &&
                    f.view->entryModes.back() == eAddOnDlgModeEdit &&
                    f.view->takenNames.back() == std::set<std::wstring>{L"Title"};
         },
         {}},
        {"EntryPropertiesOfAPublishedTemplateOnlyView",
         L"X",
         V::ID_PROPERTIES,
         nullptr,
         [](EditingFixture& f) { return f.view->entryModes.back() == eAddOnDlgModeView; },
         {}},
        {"GroupProperties",
         L"Alpha",
         V::ID_PROPERTIES,
         [](CTestViewInfo& v) { v.groupDialogs.push_back(NameGroup("Alpine")); },
         [](EditingFixture& f) {
             // The label of the ungrouped row counts as taken, too, so a group can't be given the
             // same name unnoticed.
             return f.CachedGroup("Alpine") && f.Find(L"Alpine") &&
                    f.view->takenNames.back() == std::set<std::wstring>{L"<ungrouped>", L"Beta"};
         },
         {}},
        {"UngroupedHasNoProperties",
         L"<ungrouped>",
         V::ID_PROPERTIES,
         nullptr,
         [](EditingFixture& f) { return f.view->takenNames.empty(); },
         {}},
    };
    return operations;
}

class VAddOnsViewInfoOperationTest : public EditingFixture, public ::testing::WithParamInterface<SOperation>
{
};

TEST_P(VAddOnsViewInfoOperationTest, WritesThroughTheServer)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    ASSERT_NO_FATAL_FAILURE(Open());
    const SOperation& operation = GetParam();
    // Answers are queued before the command runs, because the dialogs ask for them while it is
    // running.
    if (operation.answer)
        operation.answer(*view);
    ASSERT_NO_FATAL_FAILURE(Run(operation.context, operation.command));
    // A write comes back as a notification, so the state is polled rather than read once.
    EXPECT_TRUE(WaitFor([&] { return operation.done(*this); }));
    EXPECT_EQ(view->messages, operation.messages);
    // A refusal by the server ends up in boxes and not in messages, as the removal of an assigned
    // add-on below shows, so this catches a write that was turned down.
    EXPECT_EQ(boxes.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Each, VAddOnsViewInfoOperationTest, ::testing::ValuesIn(Operations()),
                         [](const ::testing::TestParamInfo<SOperation>& info) { return info.param.name; });

class VAddOnsViewInfoEditingTest : public EditingFixture
{
protected:
    // The popup's item states for the context item: text and whether enabled, by command.
    std::map<UINT, std::pair<std::wstring, bool>> Menu(const wchar_t* context)
    {
        std::map<UINT, std::pair<std::wstring, bool>> items;
        // A null context stands for a menu opened on no item. The context must then be cleared, or
        // the one from the previous call would still apply.
        if (context)
            EXPECT_TRUE(view->FillContext(Find(context))) << context;
        else
            view->ClearContext();
        CMenu popup;
        EXPECT_TRUE(popup.CreatePopupMenu());
        view->PrepareContextMenu(popup);
        // Relies on ID_CREATE_ADDON being the lowest and ID_PROPERTIES the highest command id.
        // Items are read by command, so their place in the menu doesn't matter.
        for (UINT id = V::ID_CREATE_ADDON; id <= V::ID_PROPERTIES; ++id) {
            std::wstring text;
            popup.GetMenuString(id, text, MF_BYCOMMAND);
            items[id] = {text, (popup.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0};
        }
        return items;
    }

    // The open label editor; closed ones may linger until the event loop deletes them.
    QLineEdit* Editor()
    {
        for (QLineEdit* editor : Tree().GetView()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    // Edits the item's label as the user does: types the text and ends with the key.
    void EditName(const wchar_t* item, const QString& text, int key)
    {
        // EditLabel() refuses items whose name is fixed, so use this with groups, drafts and
        // entries of drafts.
        ASSERT_TRUE(view->EditLabel(Find(item)));
        auto* editor = Editor();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // The key goes to the view's PreTranslateMessage() and not to the editor: that is where
        // the view can tell Enter and Escape from other ways of ending the edit.
        MSG msg{};
        msg.hwnd = Tree().GetSafeHwnd();
        msg.message = WM_KEYDOWN;
        msg.wParam = static_cast<WPARAM>(key);
        view->PreTranslateMessage(&msg);
    }
};

TEST_F(VAddOnsViewInfoEditingTest, TheMenuOffersWhatTheContextAllows)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    ASSERT_NO_FATAL_FAILURE(Open());
    struct SCase
    {
        const wchar_t* context;
        std::vector<UINT> enabled;
    };
    // Each of these commands is checked for each context, so one wrongly enabled is found as well
    // as one wrongly disabled.
    const std::vector<UINT> all = {V::ID_CREATE_ADDON,
                                   V::ID_CREATE_ADDON_GROUP,
                                   V::ID_ADD_ENTRY,
                                   V::ID_INSERT_ENTRY,
                                   V::ID_MOVE_ENTRY_DOWN,
                                   V::ID_MOVE_ENTRY_UP,
                                   V::ID_MOVE_ENTRY_TO_BOTTOM,
                                   V::ID_MOVE_ENTRY_TO_TOP,
                                   V::ID_RENAME,
                                   V::ID_REMOVE,
                                   V::ID_PUBLISH,
                                   V::ID_PROPERTIES};
    // Creating is offered in all contexts, even without one. An entry also gets commands of its
    // template, such as publishing. Moves depend on the place: Title, the first of two, can go
    // down or to the bottom, Clip up or to the top. Renaming goes with groups, drafts and entries
    // of drafts; Old, as a retired template, can be removed but not renamed.
    const std::vector<SCase> cases = {
        {L"<ungrouped>", {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP}},
        {L"Alpha", {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP, V::ID_RENAME, V::ID_REMOVE, V::ID_PROPERTIES}},
        {L"Draft one",
         {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP, V::ID_ADD_ENTRY, V::ID_RENAME, V::ID_REMOVE, V::ID_PUBLISH,
          V::ID_PROPERTIES}},
        {L"Title",
         {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP, V::ID_ADD_ENTRY, V::ID_INSERT_ENTRY, V::ID_MOVE_ENTRY_DOWN,
          V::ID_MOVE_ENTRY_TO_BOTTOM, V::ID_RENAME, V::ID_REMOVE, V::ID_PUBLISH, V::ID_PROPERTIES}},
        {L"Clip",
         {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP, V::ID_ADD_ENTRY, V::ID_INSERT_ENTRY, V::ID_MOVE_ENTRY_UP,
          V::ID_MOVE_ENTRY_TO_TOP, V::ID_RENAME, V::ID_REMOVE, V::ID_PUBLISH, V::ID_PROPERTIES}},
        // The last entry of a draft stays; a single entry has no moves.
        {L"A",
         {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP, V::ID_ADD_ENTRY, V::ID_INSERT_ENTRY, V::ID_RENAME,
          V::ID_PUBLISH, V::ID_PROPERTIES}},
        // Published: neither remove nor rename, nor entries.
        {L"Kez pub", {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP, V::ID_PUBLISH, V::ID_PROPERTIES}},
        {L"X", {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP, V::ID_PUBLISH, V::ID_PROPERTIES}},
        {L"Old", {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP, V::ID_REMOVE, V::ID_PUBLISH, V::ID_PROPERTIES}},
        {nullptr, {V::ID_CREATE_ADDON, V::ID_CREATE_ADDON_GROUP}},
    };
    for (const SCase& c : cases) {
        const auto items = Menu(c.context);
        for (UINT id : all) {
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(items.at(id).second, expected) << (c.context ? c.context : L"(none)") << " " << id;
        }
    }

    // The texts name the object.
    auto items = Menu(L"Title");
    // Rename, remove and properties name the entry itself, but publishing works on the whole
    // add-on and so names its template. The tab separates the text from the shortcut.
    EXPECT_EQ(items[V::ID_RENAME].first, L"&Rename entry 'Title'\tCtrl+R / F2");
    EXPECT_EQ(items[V::ID_REMOVE].first, L"Remo&ve entry 'Title'...\tDel");
    EXPECT_EQ(items[V::ID_PUBLISH].first, L"Pu&blish add-on 'Draft one'...");
    EXPECT_EQ(items[V::ID_PROPERTIES].first, L"&Properties of entry 'Title'...");
    items = Menu(L"Kez pub");
    // Rename and remove are disabled for a published add-on and fall back to texts without a name.
    EXPECT_EQ(items[V::ID_RENAME].first, L"&Rename\tCtrl+R / F2");
    EXPECT_EQ(items[V::ID_REMOVE].first, L"Remo&ve...\tDel");
    // One command reads differently by stage: a draft is published, a published add-on retired, a
    // retired one republished. With no context the text stays neutral.
    EXPECT_EQ(items[V::ID_PUBLISH].first, L"Re&tire add-on 'Kez pub'...");
    EXPECT_EQ(Menu(L"Old")[V::ID_PUBLISH].first, L"Repu&blish add-on 'Old'...");
    EXPECT_EQ(Menu(nullptr)[V::ID_PUBLISH].first, L"Pu&blish/retire...");
    EXPECT_EQ(Menu(L"Alpha")[V::ID_PROPERTIES].first, L"&Properties of add-on group 'Alpha'...");
}

TEST_F(VAddOnsViewInfoEditingTest, AnAssignedNonDraftTemplateIsNotRemoved)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    // An object carrying "Old".
    CVDBConstants::DBERROR error;
    CUUID data;
    bool found = false;
    // The object is made through the engine, before the view is opened, and then given the add-on
    // through the library's call.
    ASSERT_TRUE(engine->ResolvePath(admin, "/data", 3, data, found, error)) << error.GetText();
    std::vector<CUUID> made;
    kez::engine::NewFileRecord file;
    file.name = "carrier.png";
    file.type = 49;
    ASSERT_TRUE(engine->AddFiles(admin, data, {file}, made, error)) << error.GetText();
    const CVQZTemplate old = *Cached("Old");
    CVQZAddonData values(old.GetTemplateData());
    values.SetSubEntryValue(0, "y");
    // The add-on ties the object's id to the template's values and the filled data; from here on
    // Old has one assignment.
    ASSERT_EQ(NVQZAddons::UpdateAddons(&writer, made[0], {CVQZAddon(made[0], old.GetValues(), values)}, error),
              eErrorSuccess)
        << error.GetText();
    ASSERT_NO_FATAL_FAILURE(Open());

    // No answer is queued: the view finds the assignment before it asks, and shows a notice in
    // place of the question.
    ASSERT_NO_FATAL_FAILURE(Run(L"Old", V::ID_REMOVE));
    EXPECT_EQ(view->messages,
              std::vector<std::wstring>{L"Sorry,\nbut there are still objects assigned to the add-on 'Old'.\n\nIt is "
                                        L"not possible to remove an add-on with objects assigned to it.\n\nPlease "
                                        L"remove all assignments first and then try again."});
    std::uint32_t count = 0;
    EXPECT_TRUE(view->GetAssignedObjects(old.GetID(), count));
    EXPECT_EQ(count, 1u);

    // The server refuses as well, and the view says so.
    view->RemoveTemplate(old.GetID());
    ASSERT_TRUE(WaitFor([&] { return boxes.Count() == 1; }));
    EXPECT_NE(boxes.Boxes()[0].text.find(L"An error occurred while trying to remove the add-on!"), std::wstring::npos);
    // Nothing was taken out ahead of the answer: after a refusal the template is still cached and
    // shown.
    EXPECT_TRUE(Cached("Old").has_value());
    EXPECT_NE(Find(L"Old"), nullptr);
}

TEST_F(VAddOnsViewInfoEditingTest, RenamingInTheTreeTakesOnlyEnter)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    ASSERT_NO_FATAL_FAILURE(Open());

    // A taken name: the message, and the edit opens again with the entered text.
    ASSERT_NO_FATAL_FAILURE(EditName(L"Draft one", "Loose", VK_RETURN));
    EXPECT_EQ(view->messages, std::vector<std::wstring>{L"An add on with this name does already exist!"});
    // The edit may open again only after the key has been handled, so the state is waited for.
    ASSERT_TRUE(WaitFor([&] { return Tree().IsEditing(); }));
    auto* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // The entered text is kept for correcting, not set back to the old name.
    EXPECT_EQ(editor->text(), "Loose");
    // Escape puts the old name back.
    MSG escape{};
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    view->PreTranslateMessage(&escape);
    EXPECT_FALSE(Tree().IsEditing());
    EXPECT_NE(Find(L"Draft one"), nullptr);

    // An empty name: its message, the edit opens again.
    view->messages.clear();
    ASSERT_NO_FATAL_FAILURE(EditName(L"Alpha", "", VK_RETURN));
    EXPECT_EQ(view->messages, std::vector<std::wstring>{L"The add on group name must not be empty!"});
    ASSERT_TRUE(WaitFor([&] { return Tree().IsEditing(); }));
    view->PreTranslateMessage(&escape);
    EXPECT_NE(Find(L"Alpha"), nullptr);

    // Leaving the edit without Enter renames nothing.
    ASSERT_TRUE(view->EditLabel(Find(L"Title")));
    Editor()->setText("Headline");
    // FALSE ends the edit with its text instead of cancelling it, and still nothing is written,
    // since Enter wasn't what ended it.
    Tree().EndEditLabelNow(FALSE);
    EXPECT_NE(Find(L"Title"), nullptr);
    EXPECT_EQ(EntriesOf("Draft one"), (Entries{"Title", "Clip"}));

    // Enter writes; the name comes back from the server.
    ASSERT_NO_FATAL_FAILURE(EditName(L"Title", "Headline", VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return EntriesOf("Draft one") == Entries{"Headline", "Clip"}; }));
    ASSERT_NO_FATAL_FAILURE(EditName(L"Draft one", "Renamed", VK_RETURN));
    EXPECT_TRUE(WaitFor([&] { return Cached("Renamed").has_value() && Find(L"Renamed"); }));

    // Published templates and "<ungrouped>" cannot be renamed.
    EXPECT_FALSE(view->EditLabel(Find(L"Kez pub")));
    EXPECT_FALSE(view->EditLabel(Find(L"<ungrouped>")));
}

TEST_F(VAddOnsViewInfoEditingTest, CreatingWhilePublishedAreShownSwitchesToDrafts)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    ASSERT_NO_FATAL_FAILURE(Open());
    // Hides drafts, and a new add-on is a draft: without a switch of the filter the user wouldn't
    // see what was just made.
    view->SetStageFilter(eStagePublished);
    view->templateDialogs.push_back(NameTemplate("Fresh"));
    ASSERT_NO_FATAL_FAILURE(Run(L"Beta", V::ID_CREATE_ADDON));
    EXPECT_EQ(view->GetStageFilter(), static_cast<std::uint32_t>(eStageDraft));
    EXPECT_TRUE(WaitFor([&] { return Find(L"Fresh", Find(L"Beta")) != nullptr; }));
    // The switch holds for the whole tree, so the published add-on is out of view now.
    EXPECT_EQ(Find(L"Kez pub"), nullptr);
}

TEST_F(VAddOnsViewInfoEditingTest, WithoutASessionNothingIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(MakeServer());
    ASSERT_NO_FATAL_FAILURE(Open());
    const CVQZTemplate draftOne = *Cached("Draft one");
    // Moves the view over to id 77, for which no session can be had, so the writes below have to
    // stop before they reach a server.
    view->ReplaceSets(77, {}, {draftOne});
    CVQZTemplate changed(draftOne);
    EXPECT_FALSE(view->UpdateTemplate(changed));
    EXPECT_FALSE(view->AddTemplate(changed));
    // A group update fails with its return value alone: the list of messages below has no text for
    // it.
    EXPECT_FALSE(view->UpdateTemplateGroup(std::vector<CVQZTemplateGroup>{Group(1, "Alpha", 1)}));
    // An empty list is a success even here, as there is nothing to write and so no session is
    // needed.
    EXPECT_TRUE(view->UpdateTemplateGroup(std::vector<CVQZTemplateGroup>{}));
    EXPECT_EQ(view->messages,
              (std::vector<std::wstring>{L"Failed to acquire session!\n\nThe add-on could not be updated!",
                                         L"Failed to acquire session!\n\nThe add-on could not be added!"}));
}

} // namespace
} // namespace kez::addons::test

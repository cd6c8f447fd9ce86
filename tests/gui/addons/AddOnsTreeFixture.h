/*
 * Gives tree tests a running server, a tree window and ways to steer and inspect both. SetUp
 * starts the server and logs in the writing connection; a test then queues its answers and calls
 * Open, which connects host, view and server in that order. Changes sent through the writer reach
 * the console's caches and the tree only while events run, so tests poll with WaitFor or
 * WaitForOutline instead of checking at once. What the tree does in return is read from the host's
 * call list, the recorded dialog data and the text outline.
 */
#pragma once

// The add-on tree in a frame of its own over the embedded server "Studio": the console's
// connection attached to the server data, a second connection of the administrator to change
// the server behind the console's back, a host that records what the tree tells the window,
// and dialogs, boxes and menus answered by the test.

#include "base/abstractdata/ServerDirectory.h"
#include "base/platform/kezdbi/VQZAddons.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServers.h"
#include "gui/addons/VAddOnsViewInfo.h"
#include "gui/platform/ui/Menu.h"
#include "gui/shell/StudioServerFixture.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/shell/startup/ServerDirectoryOfServers.h"
#include "support/TestServerRoot.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kez::addons::test {

using namespace NVQZAddons;

// One call the tree made on its host, holding copies of the names instead of pointers, so a record
// stays valid after the tree drops or reloads its templates.
struct SHostCall
{
    // Tells which host method made the record. Fields that this method has no value for stay empty
    // or false.
    std::string what; // "properties", "xml" or "main"
    std::string templ;
    std::string entry;
    bool keepEntry = false;
    bool keepTemplate = false;
};

// All three recording methods append to the one list, so a test can check the order between them
// as well as their arguments.
class CRecordingHost : public IAddOnsInfoViewHost
{
public:
    void UpdateProperties(const CVQZTemplate* templ, const CVQZTemplateEntry* entry, bool keepEntry,
                          bool keepTemplate) override
    {
        // A null template or entry is recorded as an empty name, so {"properties", "", "", ...}
        // means the tree asked for an empty pane.
        calls.push_back(
            {"properties", templ ? templ->GetName() : "", entry ? entry->GetName() : "", keepEntry, keepTemplate});
    }
    bool IsXMLReadable() override { return readable; }
    void ShowXML(const std::wstring& text) override
    {
        // The text is kept apart from the call list, which notes only that XML was shown; xml
        // holds just the latest text.
        xml = text;
        calls.push_back({"xml", "", "", false, false});
    }
    void BuildMainView(const CVQZTemplate* templ, std::uint16_t) override
    {
        mainView = templ ? templ->GetName() : "";
        calls.push_back({"main", mainView, "", false, false});
    }

    std::vector<SHostCall> calls;
    std::wstring xml;
    std::string mainView;
    bool readable = true;
};

// The tree with its dialogs, boxes and menu answered from queues.
class CTestViewInfo : public CVAddOnsViewInfo
{
public:
    using CVAddOnsViewInfo::OnAddOnTemplateGroupsChanged;
    using CVAddOnsViewInfo::OnAddOnTemplatesChanged;
    using CVAddOnsViewInfo::OnTvnBeginlabeledit;
    using CVAddOnsViewInfo::OnTvnEndlabeledit;
    using CVAddOnsViewInfo::ReplaceSets;

    // Each answers a dialog: false for Cancel, else fills the edited object from the given one.
    std::deque<std::function<bool(CVQZTemplate&)>> templateDialogs;
    // Answers are used from the front, one for each dialog opened. An empty queue acts as Cancel,
    // so a dialog the test did not expect changes nothing.
    std::deque<std::function<bool(CVQZTemplateEntry&)>> entryDialogs;
    std::deque<std::function<bool(CVQZTemplateGroup&)>> groupDialogs;
    // Filled by all three dialog kinds in the order they open, while entryModes grows for entry
    // dialogs only. After a group dialog and then an entry dialog, the entry's names are at index
    // 1 but its mode is at index 0.
    std::vector<std::set<std::wstring>> takenNames;
    std::vector<EAddOnDlgMode> entryModes;
    std::deque<int> answers;
    std::vector<std::wstring> messages;
    UINT menuAnswer = 0;

protected:
    bool RunTemplateDialog(const CVQZTemplate& given, const std::set<std::wstring>& names,
                           CVQZTemplate& edited) override
    {
        // Recorded before the queue is looked at, so the names are there to check even when the
        // dialog is cancelled for want of an answer.
        takenNames.push_back(names);
        if (templateDialogs.empty())
            return false;
        // The answer is copied and removed before it runs, so it may itself queue answers or open
        // another dialog without being used twice.
        auto answer = templateDialogs.front();
        templateDialogs.pop_front();
        // Starting from the given object lets an answer set only the fields it wants to change;
        // the rest keep their values.
        edited = given;
        return answer(edited);
    }
    bool RunEntryDialog(EAddOnDlgMode mode, const std::wstring&, const CVQZTemplateEntry& given,
                        const std::set<std::wstring>& names, CVQZTemplateEntry& edited) override
    {
        entryModes.push_back(mode);
        takenNames.push_back(names);
        if (entryDialogs.empty())
            return false;
        auto answer = entryDialogs.front();
        entryDialogs.pop_front();
        edited = given;
        return answer(edited);
    }
    bool RunGroupDialog(const CVQZTemplateGroup& given, const std::set<std::wstring>& names,
                        CVQZTemplateGroup& edited) override
    {
        takenNames.push_back(names);
        if (groupDialogs.empty())
            return false;
        auto answer = groupDialogs.front();
        groupDialogs.pop_front();
        edited = given;
        return answer(edited);
    }
    int ShowMessage(const std::wstring& text, UINT) override
    {
        messages.push_back(text);
        // With nothing queued the box reports OK. A test that needs Yes, No or Cancel has to queue
        // that answer before the action that asks.
        if (answers.empty())
            return IDOK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    UINT TrackContextMenu(CMenu&, CPoint) override { return menuAnswer; }
};

class CTestInfoFrame : public CVFrameWnd<CTestViewInfo>
{
};

inline CVQZTemplateEntry Entry(const std::string& name, EVDataType type = eDataTypeString)
{
    return CVQZTemplateEntry(CVQZTemplateEntryBase(name, type, false, "", ""));
}

// Builds a template in memory only; the server knows it once AddTemplate has sent it. Entries are
// added in the order given, all of them strings, and sortId is 1 unless a test that depends on
// order passes its own.
inline CVQZTemplate MakeTemplate(const std::string& name, EVStage stage, const CUUID& group,
                                 const std::vector<std::string>& entries, std::int32_t sortId = 1,
                                 EVTemplateType type = eTemplateTypeUserDefined)
{
    CVQZTemplate made(CUUID(), name, sortId, stage, type, CTimeVQZA(), 0, "about " + name, group, false, false,
                      CVQZTemplateData());
    for (const std::string& entry : entries)
        made.AddSubEntry(Entry(entry));
    return made;
}

class AddOnsTreeTest : public kez::test::StudioServerTest
{
public:
    AddOnsTreeTest() : StudioServerTest("addons tree test") {}

    void SetUp() override
    {
        StartStudio();
        // A failed ASSERT inside StartStudio leaves only that function, so the failure has to be
        // checked here to stop the remaining steps.
        if (HasFatalFailure())
            return;
        // Registered before the console attaches, so the directory is already in place for
        // whatever looks up servers from then on.
        KezAD::SetServerDirectory(&directory);
        AttachConsole();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(writer.OpenServerAny("Studio", "LOCALHOST", kez::test::kPort));
        ASSERT_TRUE(writer.Login("Administrator", kez::test::kAdminPassword));
    }

    void TearDown() override
    {
        // The frame goes first, while the directory and server its view works with still exist. It
        // is null when SetUp failed early or the test never called Open; a test that destroys the
        // frame itself must also set the pointer to null.
        if (frame)
            frame->DestroyWindow();
        frame = nullptr;
        view = nullptr;
        // The directory is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        KezAD::SetServerDirectory(nullptr);
        StudioServerTest::TearDown();
    }

    // The window with the tree on the console's server.
    void Open(bool withServer = true)
    {
        frame = new CTestInfoFrame;
        ASSERT_TRUE(frame->Create(nullptr, L"Add-ons", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 700)));
        frame->ShowWindow(SW_SHOW);
        view = frame->GetViewTyped();
        ASSERT_NE(view, nullptr);
        // The host is set before the initial update, so calls made during that update are recorded
        // too.
        view->SetHost(&host);
        view->SendInitialUpdate();
        if (withServer)
            view->SetServer(serverId);
    }

    // ---- The server, written behind the console's back ----

    CVQZTemplate AddTemplate(CVQZTemplate made)
    {
        // The failure is reported with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The caller gets back the same object that was passed to the server
        // call.
        CVDBConstants::DBERROR error;
        EXPECT_EQ(NVQZAddons::AddTemplate(&writer, made, error), eErrorSuccess) << error.GetText();
        return made;
    }
    void UpdateTemplate(const CVQZTemplate& changed)
    {
        CVDBConstants::DBERROR error;
        EXPECT_EQ(NVQZAddons::UpdateTemplate(&writer, changed, error), eErrorSuccess) << error.GetText();
    }
    void SetGroups(const std::set<CVQZTemplateGroup>& groups)
    {
        CVDBConstants::DBERROR error;
        EXPECT_EQ(NVQZAddons::UpdateGroups(&writer, groups, error, nullptr), eErrorSuccess) << error.GetText();
    }
    static CUUID Id(std::uint32_t n)
    {
        // n must be 0 to 9, as it supplies the single last digit: Id(3) ends in "000000000003".
        // Fixed ids let a test name the same group again in a later SetGroups.
        return CUUID(std::string("6A0D0000-0000-4000-8000-00000000000") + char('0' + n));
    }
    static CVQZTemplateGroup Group(std::uint32_t n, const std::string& name, std::int32_t sortId)
    {
        return CVQZTemplateGroup(Id(n), name, sortId, CUUID());
    }

    // What the console's caches hold now.
    std::set<CVQZTemplate> CachedTemplates() const
    {
        std::set<CVQZTemplate> templates;
        const std::int32_t all = CVQZServerDataAddOnTemplates::kAllStages;
        CVQZServersData::GetAddOnTemplates(serverId, &templates, &all);
        return templates;
    }
    std::set<CVQZTemplateGroup> CachedGroups() const
    {
        std::set<CVQZTemplateGroup> groups;
        CVQZServersData::GetAddOnTemplateGroups(serverId, &groups);
        return groups;
    }
    std::optional<CVQZTemplate> Cached(const std::string& name) const
    {
        // Each call searches a fresh snapshot, so this can be polled inside WaitFor. The result is
        // a copy because the snapshot is gone on return.
        for (const CVQZTemplate& templ : CachedTemplates())
            if (templ.GetName() == name)
                return templ;
        return std::nullopt;
    }

    // Runs the event loop (and idle processing) until done holds; false after 20 s.
    bool WaitFor(const std::function<bool()>& done)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                // Idle work runs before the condition is tested, so updates made at idle time
                // count in the same round. The limit of 100 keeps idle work that always asks for
                // more from blocking the wait.
                for (LONG count = 0; count < 100 && app->OnIdle(count); ++count) {
                }
                return done();
            },
            20000);
    }

    // ---- The tree ----

    CVTreeCtrl& Tree() { return view->GetTree(); }
    std::vector<std::wstring> Texts(HTREEITEM parent)
    {
        std::vector<std::wstring> texts;
        for (HTREEITEM child = parent ? Tree().GetChildItem(parent) : Tree().GetRootItem(); child;
             child = Tree().GetNextSiblingItem(child))
            texts.push_back(Tree().GetItemText(child));
        return texts;
    }
    HTREEITEM Find(const std::wstring& text, HTREEITEM parent = nullptr)
    {
        // Goes depth first from the top, so of several items with the same text the one displayed
        // highest wins. A null parent means the whole tree.
        for (HTREEITEM child = parent ? Tree().GetChildItem(parent) : Tree().GetRootItem(); child;
             child = Tree().GetNextSiblingItem(child)) {
            if (Tree().GetItemText(child) == text)
                return child;
            if (HTREEITEM below = Find(text, child))
                return below;
        }
        return nullptr;
    }
    // The whole tree as "text" lines indented by level.
    std::wstring Outline(HTREEITEM parent = nullptr, int level = 0)
    {
        std::wstring out;
        for (HTREEITEM child = parent ? Tree().GetChildItem(parent) : Tree().GetRootItem(); child;
             child = Tree().GetNextSiblingItem(child)) {
            // Two spaces for each level and a line break after every item: a group "A" holding "B"
            // gives "A\n  B\n", and an empty tree gives an empty string.
            out += std::wstring(static_cast<std::size_t>(level) * 2, L' ') + Tree().GetItemText(child) + L"\n";
            out += Outline(child, level + 1);
        }
        return out;
    }
    int Image(HTREEITEM item)
    {
        int image = -1;
        int selected = -1;
        Tree().GetItemImage(item, image, selected);
        return image;
    }
    // The overlay index sits in bits 8 to 11 of the item state, so a state of 0x0200 gives 2, and
    // 0 means no overlay.
    UINT Overlay(HTREEITEM item) { return (Tree().GetItemState(item, TVIS_OVERLAYMASK) & TVIS_OVERLAYMASK) >> 8; }
    bool HasButton(HTREEITEM item)
    {
        // Asks for the item's child flag instead of looking for child items, since a tree item can
        // show a button before its children are inserted.
        TVITEMW data{};
        data.mask = TVIF_CHILDREN | TVIF_HANDLE;
        data.hItem = item;
        return Tree().GetItem(&data) && data.cChildren != 0;
    }
    bool WaitForOutline(const std::wstring& expected)
    {
        const bool done = WaitFor([&] { return Outline() == expected; });
        // Compared again after the wait, so a timeout prints the actual outline beside the
        // expected one.
        EXPECT_EQ(Outline(), expected);
        return done;
    }

    kez::shell::CServerDirectoryOfServers directory;
    CKezDbI writer;
    CRecordingHost host;
    CTestInfoFrame* frame = nullptr;
    CTestViewInfo* view = nullptr;
};

} // namespace kez::addons::test

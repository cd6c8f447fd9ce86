#include "gui/preparation/DlgPrepareServerCopy.h"
#include "base/platform/engineapi/BytesUnit.h"
#include "base/platform/engineapi/ContentUnits.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/preparation/PreparationFixture.h"
#include "gui/properties/PropPageObjectNavigation.h"

#include <QWidget>

#include <memory>

namespace kez::preparation::test {
namespace {

// An action-log window in a copy mode, without a worker or a window of its own: the parent
// that tells the dialog which mode it serves.
class CModeParent : public CDlgActionLog
{
public:
    explicit CModeParent(std::uint32_t mode) : CDlgActionLog(SActionLogParams(), nullptr) { SetActionMode(mode); }
};

// The fixture's server "Studio" as the source and a second server "Archive" as the target,
// both logged in as the Administrator.
class DlgPrepareServerCopyTest : public PreparationFixture, public AnalysisDialogQueries<CDlgPrepareServerCopy>
{
protected:
    static constexpr std::uint16_t kTypeImage = 49;
    static constexpr std::uint16_t kTypeGeom = 50;
    static constexpr const wchar_t* kContinue = L"Continue...";

    void SetUp() override
    {
        PreparationFixture::SetUp();
        CVDBConstants::DBERROR error;
        ASSERT_TRUE(kez::engine::ServerConnector::CreateServer(
            {"LOCALHOST", "Archive", kez::test::kPort, kez::test::kAdminPassword}, error))
            << error.GetText();
        archive = std::make_unique<CKezDbServer>(
            L"", L"", 0, CKezDbI::ePriorityHigh, L"NULL", CKezDbI::eAccessReadWrite,
            static_cast<CKezDbI::eReceiveNotification>(kLoginMask), L"NULL", 15000, true);
        ASSERT_TRUE(archive->OpenServerAny(L"Archive", L"localhost", kez::test::kPort));
        ASSERT_TRUE(archive->DoLogin(L"Administrator", Wide(kez::test::kAdminPassword)));
        ASSERT_TRUE(app->AddToAvailableServers(archive.get(), false));
        archiveId = frame.attached.back();
        ASSERT_NE(archiveId, serverId);
        options.targetServerId = archiveId;
        sourceId = serverId;
    }
    void TearDown() override
    {
        if (open)
            Close(*open);
        app->SetCurrentServer(nullptr);
        if (archive)
            CKezDbServers::Instance()->UnregisterServer(CKezDbServerBase::GetDisplayName(archive.get()));
        PreparationFixture::TearDown();
        archive.reset();
    }

    CDlgPrepareServerCopy* Open(CWnd* parentWindow = nullptr)
    {
        const UINT message = CDlgActionLog::GetMessageIdModelessPreparationFinished();
        auto* dialog = new CDlgPrepareServerCopy(parentWindow ? parentWindow : &parent, &message, &prepared, &sourceId,
                                                 &options, &targetFolder);
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        open = dialog;
        // The dialog deletes itself when its window goes: the handle tells, not the object.
        openWindow = dialog->GetSafeHwnd();
        toRecorder = parentWindow == nullptr;
        finishedBefore = parent.finished.size();
        return dialog;
    }
    // Cancels the dialog and waits until it is gone.
    void Close(CDlgPrepareServerCopy& dialog)
    {
        dialog.OnCancel();
        EXPECT_TRUE(WaitClosed());
    }
    // Until the window is gone and, with the recorder as parent, its finished message came.
    bool WaitClosed()
    {
        const bool closed = kez::ui::test::RunLoopUntil(
            [&] { return !IsOpen() && (!toRecorder || parent.finished.size() > finishedBefore); }, 15000);
        if (closed) {
            open = nullptr;
            openWindow = nullptr;
        }
        return closed;
    }
    bool IsOpen() const { return open && ::IsWindow(openWindow); }
    static std::wstring LastWarning(CDlgPrepareServerCopy& dialog)
    {
        CVListCtrl& list = dialog.GetWarnings();
        const auto* row =
            list.GetRowCount() == 0
                ? nullptr
                : dynamic_cast<const NVServerCopyEtcAnalysis::CRowWarning*>(list.GetRowAt(list.GetRowCount() - 1));
        return row ? row->GetMessage() : L"<none>";
    }
    // A file with content of its size, as a copy can verify it.
    CUUID AddTyped(const std::string& name, std::uint16_t type, std::uint64_t size)
    {
        kez::engine::NewFileWithContent file;
        file.folder = folder;
        file.name = name;
        file.type = type;
        file.units.push_back(kez::engine::MakeBytesUnit(
            std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size), std::uint8_t{0x42})));
        kez::engine::CreatedFile created;
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->CreateFileWithContent(admin, file, created, error)) << error.GetText();
        return created.uuid;
    }
    void Reference(const CUUID& object, const std::vector<CUUID>& references)
    {
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->SetReferences(admin, object, references, error)) << error.GetText();
    }

    CFinishedRecorder parent;
    std::unique_ptr<CKezDbServer> archive;
    std::uint16_t archiveId = 0;
    std::uint16_t sourceId = 0;
    SServerCopyOptions options;
    CUUID targetFolder;
    CDlgPrepareServerCopy* open = nullptr;
    HWND openWindow = nullptr;
    bool toRecorder = true;
    std::size_t finishedBefore = 0;
};

TEST_F(DlgPrepareServerCopyTest, OpensWithTheSummaryOfTheTargetAndTheOptions)
{
    const CUUID file = AddFile("a.scn");
    Prepared(file, L"a.scn", kTypeScene);
    options.overwrite = false;
    options.overwriteModificationDate = true;
    CDlgPrepareServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsDuplicateWithReferences());
    EXPECT_EQ(Text(*dialog), L"Deploy Direct Copy - Analysis & Options");
    const std::wstring archiveName = CKezDbServerBase::GetDisplayName(archive.get());
    EXPECT_EQ(Text(*dialog, CDlgPrepareServerCopy::IDC_ST_DISK_SPACE_LABEL),
              L"Available disk space on server '" + archiveName + L"':");
    // No target folder: the destination is the root of the server.
    EXPECT_EQ(Text(*dialog, CDlgPrepareServerCopy::IDC_ST_DESTINATION), archiveName + L":/");
    const std::wstring space = Text(*dialog, CDlgPrepareServerCopy::IDC_ST_DISK_SPACE);
    EXPECT_NE(space, L"N/A KB");
    EXPECT_NE(space, L"N/A");
    EXPECT_TRUE(dialog->GetStructureMode().IsWindowVisible());
    EXPECT_FALSE(dialog->GetTypeList().IsWindowVisible());
    EXPECT_FALSE(dialog->GetReferenceProgress().IsWindowVisible());
    const std::pair<int, bool> checks[] = {{CDlgPrepareServerCopy::IDC_CB_OVERWRITE_OBJECTS, false},
                                           {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_REFERENCES, true},
                                           {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_OWNER, true},
                                           {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_CREATION_DATE, false},
                                           {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_MODIFICATION_DATE, true}};
    for (const auto& [id, checked] : checks) {
        EXPECT_TRUE(dialog->GetCheck(id).IsWindowVisible()) << id;
        EXPECT_EQ(dialog->GetCheck(id).GetCheck() == BST_CHECKED, checked) << id;
    }
    Close(*dialog);
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
}

TEST_F(DlgPrepareServerCopyTest, TheStructureModeFollowsTheTargetFolderAndTheOptions)
{
    const CUUID file = AddFile("a.scn");
    Prepared(file, L"a.scn", kTypeScene);
    // A folder of the target server.
    const CUUID target = archive->GetUuidFolder("/data/");
    ASSERT_FALSE(target.IsNull());
    const std::wstring destination =
        CKezDbServerBase::GetDisplayName(archive.get()) + L":" + archive->GetPathName(target, false);
    struct Case
    {
        const char* name;
        bool withFolder;
        std::uint32_t mode;
        int entries;
        int selected;
        bool enabled;
        std::uint32_t modeAfter;
    };
    const Case cases[] = {
        {"no folder, mode 3 becomes 2", false, 3, 1, 0, false, 2},
        {"folder, original structure", true, 2, 3, 0, true, 2},
        {"folder, structure under target", true, 3, 3, 1, true, 3},
        {"folder, target folder only", true, 1, 3, 2, true, 1},
        {"folder, unknown mode selects none", true, 7, 3, -1, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        targetFolder = c.withFolder ? target : CUUID();
        options.structureMode = c.mode;
        CDlgPrepareServerCopy* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        CComboBox& modes = dialog->GetStructureMode();
        EXPECT_EQ(modes.GetCount(), c.entries);
        EXPECT_EQ(modes.GetCurSel(), c.selected);
        EXPECT_EQ(modes.IsWindowEnabled() != FALSE, c.enabled);
        EXPECT_EQ(options.structureMode, c.modeAfter);
        if (c.withFolder) {
            EXPECT_EQ(Text(*dialog, CDlgPrepareServerCopy::IDC_ST_DESTINATION), destination);
        }
        Close(*dialog);
    }
}

TEST_F(DlgPrepareServerCopyTest, OptionClicksGoToTheOptionsAtOnceAlsoWhenCancelled)
{
    const CUUID file = AddFile("a.scn");
    Prepared(file, L"a.scn", kTypeScene);
    targetFolder = AddContainer(CUUID(), "incoming", 1);
    options.structureMode = 2;
    CDlgPrepareServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const SServerCopyOptions before = options;
    const std::pair<int, bool SServerCopyOptions::*> flags[] = {
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_OBJECTS, &SServerCopyOptions::overwrite},
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_REFERENCES, &SServerCopyOptions::overwriteReferences},
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_OWNER, &SServerCopyOptions::useSourceOwner},
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_CREATION_DATE, &SServerCopyOptions::overwriteCreationDate},
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_MODIFICATION_DATE, &SServerCopyOptions::overwriteModificationDate}};
    for (const auto& [id, flag] : flags) {
        CCheckButton& check = dialog->GetCheck(id);
        check.SetCheck(check.GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        // The click's notification, as the box sends it.
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(check.GetSafeHwnd()));
        EXPECT_EQ(options.*flag, !(before.*flag)) << id;
    }
    dialog->GetStructureMode().SetCurSel(2);
    dialog->OnSelchangeCbStructureMode();
    EXPECT_EQ(options.structureMode, 1u);
    Close(*dialog);
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{0}));
    EXPECT_EQ(options.structureMode, 1u);
    EXPECT_FALSE(options.overwrite);
}

TEST_F(DlgPrepareServerCopyTest, TheAnalysisEndsWithItsCountsAndContinueHandsTheListOver)
{
    const CUUID image = AddTyped("wall.img", kTypeImage, 300);
    const CUUID scene = AddTyped("room.scn", kTypeScene, 100);
    Reference(scene, {image});
    Prepared(scene, L"room.scn", kTypeScene);
    CDlgPrepareServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    EXPECT_EQ(Text(dialog->GetOkButton()), kContinue);
    EXPECT_TRUE(dialog->GetOkButton().IsWindowEnabled());
    EXPECT_EQ(Text(*dialog, CDlgPrepareServerCopy::IDC_ST_SELECTED_COUNT), L"1");
    EXPECT_EQ(Text(*dialog, CDlgPrepareServerCopy::IDC_ST_REFERENCED_COUNT), L"1");
    EXPECT_EQ(Text(*dialog, CDlgPrepareServerCopy::IDC_ST_ALL_COUNT), L"2");
    EXPECT_EQ(Text(*dialog, CDlgPrepareServerCopy::IDC_ST_ALL_SIZE), KezUtilities::FormatByteSize(400));
    // Nothing exists on the target: everything is transferred.
    EXPECT_EQ(Text(*dialog, CDlgPrepareServerCopy::IDC_ST_ALL_TRANSFER), KezUtilities::FormatByteSize(400));
    EXPECT_EQ(LastWarning(*dialog), L"Info: Analysis finished without any warnings or errors!");
    // The scene and, below it, the image.
    CVTreeCtrlEx& tree = dialog->GetTree();
    const HTREEITEM top = tree.GetChildItem(TVI_ROOT);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(top), nullptr);
    const HTREEITEM child = tree.GetChildItem(top);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(tree.GetItemText(child).rfind(L"wall.img (", 0), 0u) << tree.GetItemText(child);
    dialog->OnOK();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(parent.finished, (std::vector<WPARAM>{1}));
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared.front()->GetUUID(), scene);
}

TEST_F(DlgPrepareServerCopyTest, StoppingTheRunningAnalysisClosesAfterTheThreadEnds)
{
    // Right after the opening the analysis thread exists: the buttons only ask it to stop.
    enum class EAction
    {
        eCancel,
        eOk,
        eClose,
        eDestroyedByOwner,
    };
    struct Case
    {
        const char* name;
        EAction action;
        std::vector<WPARAM> finished;
    };
    const Case cases[] = {
        {"Cancel discards the list", EAction::eCancel, {0}},
        {"Skip analysis hands over the list as it stands", EAction::eOk, {1}},
        {"the close box discards the list", EAction::eClose, {0}},
        // The owner's end takes the window at once; the analysis is waited for first.
        {"destroyed with its owner", EAction::eDestroyedByOwner, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent.finished.clear();
        if (prepared.empty())
            Prepared(AddFile(std::string(c.name) + ".scn"), L"a.scn", kTypeScene);
        CDlgPrepareServerCopy* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->IsAnalysisRunning());
        if (c.action == EAction::eDestroyedByOwner) {
            dialog->DestroyWindow();
        } else {
            if (c.action == EAction::eOk)
                dialog->OnOK();
            else if (c.action == EAction::eCancel)
                dialog->OnCancel();
            else
                dialog->SendMessage(WM_CLOSE, 0, 0);
            EXPECT_TRUE(dialog->IsStopRequested());
            EXPECT_TRUE(IsOpen());
            EXPECT_TRUE(parent.finished.empty());
        }
        ASSERT_TRUE(WaitClosed());
        EXPECT_EQ(parent.finished, c.finished);
    }
}

TEST_F(DlgPrepareServerCopyTest, TheTypeFilterLeavesUncheckedTypesOutOfTheDuplicate)
{
    const CUUID image = AddTyped("wall.img", kTypeImage, 300);
    const CUUID geom = AddTyped("chair.geo", kTypeGeom, 50);
    const CUUID scene = AddTyped("room.scn", kTypeScene, 100);
    Reference(scene, {image, geom});
    Prepared(scene, L"room.scn", kTypeScene);
    options.targetServerId = serverId;
    targetFolder = folder;
    CModeParent log(CDlgActionLog::eModeDuplicateWithReferences);
    CDlgPrepareServerCopy* dialog = Open(&log);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsDuplicateWithReferences());
    EXPECT_EQ(Text(*dialog), L"Duplicate with references - Analysis & Options");
    EXPECT_EQ(Text(dialog->GetOptionsGroup()), L"Duplicate references of the types selected:");
    EXPECT_TRUE(dialog->GetTypeList().IsWindowVisible());
    EXPECT_FALSE(dialog->GetStructureMode().IsWindowVisible());
    EXPECT_FALSE(dialog->GetCheck(CDlgPrepareServerCopy::IDC_CB_OVERWRITE_OBJECTS).IsWindowVisible());
    EXPECT_TRUE(dialog->GetCheck(CDlgPrepareServerCopy::IDC_CB_OVERWRITE_CREATION_DATE).IsWindowVisible());
    EXPECT_FALSE(dialog->GetStatic(CDlgPrepareServerCopy::IDC_ST_ALL_TRANSFER).IsWindowVisible());
    ASSERT_TRUE(WaitAnalysis(*dialog));
    EXPECT_EQ(Text(dialog->GetOkButton()), kContinue);

    // One row per referenced type, the selected scene counts for none.
    CVListCtrl& types = dialog->GetTypeList();
    ASSERT_EQ(types.GetRowCount(), 2u);
    EXPECT_EQ(dialog->GetTypeFilter().count(kTypeScene), 0u);
    ASSERT_EQ(dialog->GetTypeFilter().count(kTypeImage), 1u);
    EXPECT_EQ(dialog->GetTypeFilter().at(kTypeImage).uuids.size(), 1u);
    std::uint64_t imageRow = types.GetRowCount();
    for (std::uint64_t index = 0; index < types.GetRowCount(); ++index) {
        const auto* type = KezAD::ADCast<unsigned short>(types.GetRowAt(index)->FindValue(CRowChkType::kColType));
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(types.GetRowAt(index)->IsChecked());
        if (*type->Get() == kTypeImage)
            imageRow = index;
    }
    ASSERT_LT(imageRow, types.GetRowCount());
    // The user unticks the images.
    ASSERT_TRUE(types.SetRowCheck(imageRow, false));
    EXPECT_FALSE(dialog->GetTypeFilter().at(kTypeImage).checked);
    EXPECT_TRUE(dialog->GetTypeFilter().at(kTypeGeom).checked);

    dialog->OnOK();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(parent.finished, std::vector<WPARAM>{});
    // The selected scene stays and brings the geometry along, not the image.
    std::set<CUUID> handed;
    for (const CRowFiles* row : prepared)
        handed.insert(row->GetUUID());
    EXPECT_EQ(handed, (std::set<CUUID>{scene, geom}));
    EXPECT_EQ(prepared.size(), 2u);
    EXPECT_EQ(prepared.front()->GetUUID(), scene);
}

TEST_F(DlgPrepareServerCopyTest, ADoubleClickOnAWarningSelectsItsTreeItem)
{
    ASSERT_TRUE(AddJaneKnown());
    const CUUID geom = AddTyped("chair.geo", kTypeGeom, 50);
    const CUUID scene = AddTyped("room.scn", kTypeScene, 100);
    Reference(scene, {geom});
    CVDBConstants::DBERROR error;
    ASSERT_TRUE(engine->SetHold(jane, geom, kez::engine::IServerEngine::EHold::checkOut, true, error))
        << error.GetText();
    Prepared(scene, L"room.scn", kTypeScene);
    options.targetServerId = serverId;
    targetFolder = folder;
    CModeParent log(CDlgActionLog::eModeDuplicateWithReferences);
    CDlgPrepareServerCopy* dialog = Open(&log);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    CVListCtrl& warnings = dialog->GetWarnings();
    std::uint64_t held = warnings.GetRowCount();
    for (std::uint64_t index = 0; index < warnings.GetRowCount(); ++index) {
        const auto* row = dynamic_cast<const NVServerCopyEtcAnalysis::CRowWarning*>(warnings.GetRowAt(index));
        if (row && row->GetMessage().find(L"'chair.geo' is checked out by 'jane'") != std::wstring::npos)
            held = index;
    }
    ASSERT_LT(held, warnings.GetRowCount()) << LastWarning(*dialog);
    CVTreeCtrlEx& tree = dialog->GetTree();
    const HTREEITEM geomItem = tree.GetChildItem(tree.GetChildItem(TVI_ROOT));
    ASSERT_NE(geomItem, nullptr);
    NMHDR header{};
    LRESULT result = 0;
    struct Case
    {
        const char* name;
        std::uint64_t row;
        HTREEITEM selected;
    };
    // The summary row names no object: the selection stays.
    const Case cases[] = {{"summary row", warnings.GetRowCount() - 1, nullptr}, {"checkout row", held, geomItem}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(warnings.SelectRowAt(c.row, true, false));
        dialog->OnDblclkWarnings(&header, &result);
        EXPECT_EQ(tree.GetSelectedItem(), c.selected);
    }
    Close(*dialog);
}

// Records where the tree's commands send the user.
class CRecordingNavigation : public kez::properties::IPropPageObjectNavigation
{
public:
    HWND ShowProperties(CWnd*, unsigned short serverId, const CUUID& uuid, const std::wstring& name,
                        unsigned short type, std::uint64_t size) override
    {
        shown.push_back({serverId, uuid, name, type, size});
        return nullptr;
    }
    bool SelectInExplorer(unsigned short serverId, const CUUID& folder, const CUUID& object) override
    {
        explored.push_back({serverId, folder, object});
        return true;
    }
    struct SShown
    {
        unsigned short serverId;
        CUUID uuid;
        std::wstring name;
        unsigned short type;
        std::uint64_t size;
    };
    struct SExplored
    {
        unsigned short serverId;
        CUUID folder;
        CUUID object;
    };
    std::vector<SShown> shown;
    std::vector<SExplored> explored;
};

TEST_F(DlgPrepareServerCopyTest, TheTreeCommandsOpenTheObjectOrSayTheServerIsGone)
{
    const CUUID image = AddTyped("wall.img", kTypeImage, 300);
    const CUUID scene = AddTyped("room.scn", kTypeScene, 100);
    Reference(scene, {image});
    Prepared(scene, L"room.scn", kTypeScene);
    CRecordingNavigation navigation;
    kez::properties::IPropPageObjectNavigation* previous = kez::properties::SetPropPageObjectNavigation(&navigation);
    CDlgPrepareServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitAnalysis(*dialog));
    CVTreeCtrlEx& tree = dialog->GetTree();
    const HTREEITEM leaf = tree.GetChildItem(tree.GetChildItem(TVI_ROOT));
    ASSERT_NE(leaf, nullptr);
    ASSERT_TRUE(tree.SelectItem(leaf));
    enum class ECommand
    {
        eProperties,
        eExplorer,
        eDoubleClick,
    };
    struct Case
    {
        const char* name;
        ECommand command;
        bool sourceGone;
        std::size_t shown;
        std::size_t explored;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"properties", ECommand::eProperties, false, 1, 0, 0},
        {"a double click on a leaf opens its properties", ECommand::eDoubleClick, false, 1, 0, 0},
        {"open in explorer selects the first folder", ECommand::eExplorer, false, 0, 1, 0},
        {"properties without the server", ECommand::eProperties, true, 0, 0, 1},
        {"explorer without the server", ECommand::eExplorer, true, 0, 0, 1},
        {"a double click without the server does nothing", ECommand::eDoubleClick, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        navigation.shown.clear();
        navigation.explored.clear();
        boxes.Clear();
        // An id no server has stands for a source server that went.
        sourceId = c.sourceGone ? std::uint16_t{250} : serverId;
        NMHDR header{};
        LRESULT result = 0;
        if (c.command == ECommand::eProperties)
            dialog->OnProperties();
        else if (c.command == ECommand::eExplorer)
            dialog->OnOpenInExplorer();
        else
            dialog->OnDblclkTree(&header, &result);
        ASSERT_EQ(navigation.shown.size(), c.shown);
        ASSERT_EQ(navigation.explored.size(), c.explored);
        ASSERT_EQ(boxes.Count(), c.boxes);
        if (c.shown) {
            EXPECT_EQ(navigation.shown.front().serverId, serverId);
            EXPECT_EQ(navigation.shown.front().uuid, image);
            EXPECT_EQ(navigation.shown.front().name, L"wall.img");
            EXPECT_EQ(navigation.shown.front().type, kTypeImage);
            EXPECT_EQ(navigation.shown.front().size, 300u);
        }
        if (c.explored) {
            EXPECT_EQ(navigation.explored.front().folder, folder);
            EXPECT_EQ(navigation.explored.front().object, image);
        }
        if (c.boxes) {
            EXPECT_EQ(boxes.Last().text, L"The server is not available anymore!");
            EXPECT_EQ(boxes.Last().caption, L"Error");
        }
    }
    sourceId = serverId;
    kez::properties::SetPropPageObjectNavigation(previous);
    Close(*dialog);
}

TEST_F(DlgPrepareServerCopyTest, LabelsAndBoxesShowTheirWholeText)
{
    const CUUID file = AddFile("a.scn");
    Prepared(file, L"a.scn", kTypeScene);
    targetFolder = AddContainer(CUUID(), "incoming", 1);
    CDlgPrepareServerCopy* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    struct Item
    {
        int id;
        int indicator;
    };
    const Item items[] = {
        {CDlgPrepareServerCopy::IDC_ST_DESTINATION_LABEL, 0},
        {CDlgPrepareServerCopy::IDC_ST_DISK_SPACE_LABEL, 0},
        {CDlgPrepareServerCopy::IDC_ST_SELECTED_LABEL, 0},
        {CDlgPrepareServerCopy::IDC_ST_REFERENCED_LABEL, 0},
        {CDlgPrepareServerCopy::IDC_ST_ALL_LABEL, 0},
        {CDlgPrepareServerCopy::IDC_ST_STEP, 0},
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_OBJECTS, 20},
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_REFERENCES, 20},
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_OWNER, 20},
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_CREATION_DATE, 20},
        {CDlgPrepareServerCopy::IDC_CB_OVERWRITE_MODIFICATION_DATE, 20},
        {IDOK, 12},
        {IDCANCEL, 12},
    };
    for (const Item& item : items) {
        CWnd* control = dialog->GetDlgItem(item.id);
        ASSERT_NE(control, nullptr) << item.id;
        QWidget* widget = control->GetWidget();
        ASSERT_NE(widget, nullptr) << item.id;
        const std::wstring text = Text(*control);
        // With room to spare: the fonts of other platforms run wider than the offscreen one.
        const int advance = widget->fontMetrics().horizontalAdvance(QString::fromStdWString(text));
        EXPECT_LE(advance + advance / 5 + item.indicator, widget->width()) << text;
    }
    // Every OK text of the analysis fits the button.
    QWidget* ok = dialog->GetOkButton().GetWidget();
    for (const wchar_t* text : {L"Skip analysis", kContinue, L"Close"}) {
        const int advance = ok->fontMetrics().horizontalAdvance(QString::fromWCharArray(text));
        EXPECT_LE(advance + advance / 5 + 12, ok->width()) << text;
    }
    Close(*dialog);
}

} // namespace
} // namespace kez::preparation::test

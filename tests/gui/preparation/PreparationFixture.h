#pragma once

// A logged-in embedded server with a small tree and the application's preparation dialogs
// installed. The dialogs' parent is a hidden window that records the finished messages.

#include "base/serverdata/ServerAttachment.h"
#include "base/serverdata/VQZServersData.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/ServerWorkerFixture.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/preparation/PreparationDialogsOfApp.h"
#include "support/UiTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace kez::preparation::test {

// Records wParam of each finished message it gets.
class CFinishedRecorder : public CDialog
{
public:
    CFinishedRecorder()
    {
        m_dwStyle = WS_POPUP;
        Create(0, nullptr);
    }
    ~CFinishedRecorder() override
    {
        if (GetSafeHwnd())
            DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CDlgActionLog::GetMessageIdModelessPreparationFinished()) {
            finished.push_back(wParam);
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> finished;
};

class PreparationFixture : public kez::actionlog::test::ServerWorkerFixture
{
protected:
    void SetUp() override
    {
        ServerWorkerFixture::SetUp();
        ASSERT_TRUE(KezServerData::AttachServer(*connection, serverId));
        attached = true;
        previousDialogs = InstallPreparationDialogs();
    }
    void TearDown() override
    {
        kez::actionlog::SetPreparationDialogs(previousDialogs);
        for (CRowFiles* row : prepared)
            delete row;
        prepared.clear();
        if (attached)
            KezServerData::DetachServer(*connection, serverId);
        ServerWorkerFixture::TearDown();
    }

    // A prepared row as the worker makes it: with the owner and the folder links.
    CRowFiles* Prepared(const CUUID& uuid, const std::wstring& name, unsigned short type)
    {
        auto* row = new CRowFiles(serverId, uuid, name, type, 10, false);
        const kez::engine::ObjectRecord object = Object(uuid);
        row->AddOwnedBy(static_cast<unsigned short>(object.owner), false);
        if (type == CRowFiles::kTypeFolder || type == CRowFiles::kTypeProject)
            row->AddFolderLinks();
        else
            row->AddFolderLinks(static_cast<unsigned>(object.folderLinkCount));
        prepared.push_back(row);
        return row;
    }

    CUUID AddFileIn(const CUUID& parent, const std::string& name)
    {
        kez::engine::NewFileRecord file;
        file.name = name;
        file.type = kTypeScene;
        file.size = 10;
        CVDBConstants::DBERROR error;
        std::vector<CUUID> uuids;
        EXPECT_TRUE(engine->AddFiles(admin, parent, {file}, uuids, error)) << error.GetText();
        return uuids.empty() ? CUUID() : uuids.front();
    }
    void LinkInto(const CUUID& object, const CUUID& target, const std::string& name)
    {
        CVDBConstants::DBERROR error;
        EXPECT_TRUE(engine->AddLink(admin, object, target, name, error)) << error.GetText();
    }
    const CRowFiles* PreparedRow(const CUUID& uuid) const
    {
        for (const CRowFiles* row : prepared)
            if (row && row->GetUUID() == uuid)
                return row;
        return nullptr;
    }
    // The row's column 4712, or a marker when it has none.
    static int Counter(const CRowFiles* row)
    {
        const AD<int>* counter = row ? KezAD::ADCast<int>(row->FindValue(4712)) : nullptr;
        return counter && counter->Get() ? *counter->Get() : kNoCounter;
    }
    static constexpr int kNoCounter = 0x7FFFFFFF;

    // Runs the idle processing (which brings the server's changes into the caches) until done.
    bool IdleUntil(const std::function<bool()>& done, int timeoutMs = 15000)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                for (LONG count = 0; count < 8 && app->OnIdle(count); ++count) {
                }
                return done();
            },
            timeoutMs);
    }
    bool IsUserKnown(int userId) const
    {
        CVQZServersData::NameMap users;
        CVQZServersData::GetUserNames(serverId, &users);
        return users.count(static_cast<unsigned short>(userId)) != 0;
    }
    bool AddJaneKnown()
    {
        return AddJane() && IdleUntil([&] { return IsUserKnown(janeId); });
    }

    kez::actionlog::IPreparationDialogs* previousDialogs = nullptr;
    bool attached = false;
    std::vector<CRowFiles*> prepared;
};

// What an analysis dialog's controls show.
template <class TDialog> struct AnalysisDialogQueries
{
    // Until the analysis has ended and shown its result.
    static bool WaitAnalysis(TDialog& dialog)
    {
        return kez::ui::test::RunLoopUntil(
            [&] {
                const std::wstring text = Text(dialog.GetOkButton());
                return !dialog.IsAnalysisRunning() && (text == L"Continue..." || text == L"Close");
            },
            30000);
    }
    static std::wstring Text(CWnd& control)
    {
        std::wstring text;
        control.GetWindowText(text);
        return text;
    }
    static std::wstring Text(TDialog& dialog, int id) { return Text(dialog.GetStatic(id)); }
};

// The analysis dialog a test opened, until its window is gone and its finished message came.
template <class TDialog> struct OpenedDialog
{
    // The dialog, or null (deleted) when its window did not come up.
    TDialog* Track(TDialog* dialog, const CFinishedRecorder& recorder)
    {
        if (!dialog->IsCreated()) {
            delete dialog;
            return nullptr;
        }
        open = dialog;
        openWindow = dialog->GetSafeHwnd();
        finishedParent = &recorder;
        finishedBefore = recorder.finished.size();
        return dialog;
    }
    bool IsOpen() const { return open && ::IsWindow(openWindow); }
    bool WaitClosed()
    {
        const bool closed = kez::ui::test::RunLoopUntil(
            [&] { return !IsOpen() && finishedParent->finished.size() > finishedBefore; }, 15000);
        if (closed) {
            open = nullptr;
            openWindow = nullptr;
        }
        return closed;
    }

    TDialog* open = nullptr;
    HWND openWindow = nullptr;
    const CFinishedRecorder* finishedParent = nullptr;
    std::size_t finishedBefore = 0;
};

} // namespace kez::preparation::test

#include "gui/serverdiff/keywords/ServerDiffKeywordsFrame.h"

#include "base/abstractdata/VListCtrlColumn.h"
#include "base/archives/KezArchives.h"
#include "base/platform/win/Kernel.h"
#include "base/servers/KezDbServerBase.h"
#include "base/utilities/BaseThread.h"
#include "base/utilities/ProcessUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ProgressCtrl.h"
#include "gui/serverdiff/ServerDiffDefs.h"
#include "gui/serverdiff/ServerDiffOptionsView.h"
#include "gui/serverdiff/ServerDiffTypeBaseView.h"
#include "gui/serverdiff/folders/FoldersMatcher.h"
#include "gui/serverdiff/keywords/ADTexterDataKeywordAssignedCnt.h"
#include "gui/serverdiff/keywords/KeywordsReader.h"
#include "gui/serverdiff/keywords/ServerDiffKeywordsView.h"

#include <string>

using kez::serverdiff::CKeywordsMatcher;
using kez::serverdiff::GroupedNumber;

IMPLEMENT_DYNCREATE(CServerDiffKeywordsFrame, "CServerDiffKeywordsFrame", CServerDiffTypeBaseFrame)

CServerDiffKeywordsFrame::CServerDiffKeywordsFrame() : CServerDiffTypeBaseFrame(L"keywords") {}

CServerDiffKeywordsFrame::~CServerDiffKeywordsFrame() = default;

BOOL CServerDiffKeywordsFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CServerDiffTypeBaseFrame::PreCreateWindow(cs))
        return FALSE;
    SetViewClass(RUNTIME_CLASS(CServerDiffKeywordsView));
    return TRUE;
}

bool CServerDiffKeywordsFrame::GetShowOnlyMissing()
{
    CServerDiffOptionsView* options = GetOptionsView();
    return options && options->GetShowOnlyMissing();
}

unsigned long CServerDiffKeywordsFrame::GetArchiveKeywordObjectCount(std::uint16_t archive, std::uint16_t keyword)
{
    CServerDiffOptionsView* options = GetOptionsView();
    return options ? options->GetArchiveKeywordObjectCount(archive, keyword) : 0;
}

void CServerDiffKeywordsFrame::StartRetrieveThreads()
{
    auto* left = dynamic_cast<CServerDiffKeywordsView*>(GetLeftView());
    auto* right = dynamic_cast<CServerDiffKeywordsView*>(GetRightView());
    if (left && right && left->GetList().GetSafeHwnd() && left->GetList().GetDisplayedColumns().size() == 1) {
        left->DefineColumns();
        right->DefineColumns();
    }
    m_matcher.SetOptions({GetShowDifferences(), GetShowOnlyMissing()});
    const auto add = [](CRetrieveDataThreadManager* manager, const char* prefix) {
        if (manager)
            manager->AddThread(&CServerDiffKeywordsFrame::RetrieveThreadProc, true,
                               reinterpret_cast<DWORD_PTR>(manager), prefix + std::to_string(manager->GetSideHandle()));
    };
    add(GetLeftRetrieveManager(), "ServerDiffKeywordsRetrieveL-");
    add(GetRightRetrieveManager(), "ServerDiffKeywordsRetrieveR-");
}

void CServerDiffKeywordsFrame::StartCompareThread()
{
    if (CCompareDataThreadManager* compare = GetCompareManager())
        compare->AddThread(&CServerDiffKeywordsFrame::CompareThreadProc, true, reinterpret_cast<DWORD_PTR>(compare),
                           "ServerDiffKeywordsCompare");
}

unsigned CServerDiffKeywordsFrame::RetrieveThreadProc(void* record)
{
    auto* thread = static_cast<RendezVous::CBaseThread*>(record);
    if (!thread)
        return 0;
    kez::utils::SetThreadName(::GetCurrentThreadId(), thread->GetName());
    auto* manager =
        dynamic_cast<CRetrieveDataThreadManager*>(reinterpret_cast<CCompareDataThreadManager*>(thread->GetParam()));
    if (!manager)
        return 0;
    auto* frame = dynamic_cast<CServerDiffKeywordsFrame*>(manager->GetFrame());
    if (kez::serverdiff::IsServerSide(manager->GetSideHandle())) {
        CKezDbServerBase* session = manager->GetSession();
        if (!session || !frame)
            return 0;
        kez::serverdiff::ReadServerKeywords(
            *session, [frame, manager](std::uint16_t id, const std::wstring& name, unsigned long count) {
                return !manager->IsStopped() && frame->AddKeyword(id, name, count, manager);
            });
        return 1;
    }
    if (frame)
        frame->RetrieveArchiveSide(manager);
    return 1;
}

bool CServerDiffKeywordsFrame::RetrieveArchiveSide(CRetrieveDataThreadManager* manager)
{
    const CKezArchives* archives = CKezArchives::PeekInstance();
    const auto archive = archives ? archives->FindArchive(manager->GetSideHandle()) : std::nullopt;
    if (!archive)
        return false;
    const std::uint16_t handle = manager->GetSideHandle();
    kez::serverdiff::ReadArchiveKeywords(
        archive->m_Properties.m_mapKeywords,
        [this, handle](std::uint16_t id) { return GetArchiveKeywordObjectCount(handle, id); },
        [this, manager](std::uint16_t id, const std::wstring& name, unsigned long count) {
            return AddKeyword(id, name, count, manager);
        });
    return true;
}

bool CServerDiffKeywordsFrame::AddKeyword(std::uint16_t id, const std::wstring& name, unsigned long count,
                                          CRetrieveDataThreadManager* manager)
{
    if (!m_matcher.AddKeyword(id, name, count, manager->IsLeft(), true,
                              [this](CRowForVListCtrl* row) { AddDifferenceRow(row); }))
        return false;
    const std::uint64_t done = ++manager->m_nDone;
    if (manager->IsStopped())
        return false;
    if (done % 100 == 0)
        PostProgressPos(manager->GetChannel(), GroupedNumber(done), static_cast<std::uint32_t>(done));
    return true;
}

void CServerDiffKeywordsFrame::AddDifferenceRow(CRowForVListCtrl* row)
{
    // Under the list's row lock: the list may be drawn meanwhile.
    if (!AppendResultRow(row))
        delete row;
}

unsigned CServerDiffKeywordsFrame::CompareThreadProc(void* record)
{
    auto* thread = static_cast<RendezVous::CBaseThread*>(record);
    if (!thread)
        return 0;
    kez::utils::SetThreadName(::GetCurrentThreadId(), thread->GetName());
    auto* manager = reinterpret_cast<CCompareDataThreadManager*>(thread->GetParam());
    auto* frame = manager ? dynamic_cast<CServerDiffKeywordsFrame*>(manager->GetFrame()) : nullptr;
    if (!frame)
        return 0;
    frame->CompareKeywords(manager);
    return 1;
}

void CServerDiffKeywordsFrame::CompareKeywords(CCompareDataThreadManager* manager)
{
    m_matcher.CompareKeywords([manager] { return manager->IsStopped(); },
                              [this](CRowForVListCtrl* row) { AddDifferenceRow(row); },
                              [this](bool isRange, std::uint32_t value, const std::wstring& text) {
                                  if (isRange)
                                      PostProgressRange(kChannelCompare, text, value);
                                  else
                                      PostProgressPos(kChannelCompare, text, value);
                              });
}

void CServerDiffKeywordsFrame::ShowRetrieveResultLeft()
{
    ShowRetrieveResult(GetLeftRetrieveManager(), GetLeftView());
}

void CServerDiffKeywordsFrame::ShowRetrieveResultRight()
{
    ShowRetrieveResult(GetRightRetrieveManager(), GetRightView());
}

void CServerDiffKeywordsFrame::ShowRetrieveResult(CRetrieveDataThreadManager* manager, CServerDiffTypeBaseView* view)
{
    if (!GetSafeHwnd() || !manager || !view || !view->GetSafeHwnd())
        return;
    const std::uint64_t done = manager->m_nDone;
    if (view->GetStatusBar().GetSafeHwnd())
        view->GetStatusBar().SetText(GroupedNumber(done).c_str(), 0, 0);
    if (CProgressCtrl* progress = view->GetProgress(); progress && progress->GetSafeHwnd())
        progress->SetPos(static_cast<int>(done));
}

void CServerDiffKeywordsFrame::OnRunFinished()
{
    m_matcher.Clear();
    if (CServerDiffTypeBaseView* left = GetLeftView(); left && GetLeftRetrieveManager())
        SetAssignedCountServer(GetLeftRetrieveManager()->GetSideHandle(), &left->GetList());
    if (CServerDiffTypeBaseView* right = GetRightView(); right && GetRightRetrieveManager())
        SetAssignedCountServer(GetRightRetrieveManager()->GetSideHandle(), &right->GetList());
}

void CServerDiffKeywordsFrame::SetAssignedCountServer(std::uint16_t handle, CVListCtrl* list)
{
    if (!list || handle == 255)
        return;
    const bool right = GetRightView() && list == &GetRightView()->GetList();
    const auto id =
        static_cast<std::int32_t>((right ? kez::serverdiff::kRightColumnOffset : 0) + CKeywordsMatcher::kColCount);
    SVListCtrlColumn* column = list->GetColumn(id);
    auto* texter = column ? dynamic_cast<ADTexterKeywordAssignedCnt*>(column->m_ValueText.m_pTexter.get()) : nullptr;
    if (!texter || texter->GetData().GetSideHandle() == handle)
        return;
    column->m_ValueText.m_pTexter =
        std::make_unique<ADTexterKeywordAssignedCnt>(ADTexterDataKeywordAssignedCnt(handle));
    if (list->GetSafeHwnd())
        list->Invalidate();
}

/*
 * Handles the search threads' four registered messages, each with the server id in wParam. A
 * handler updates this view first, passes the same data on to that server's own view when results
 * of several servers are combined, and, for a server's done and finished messages, tells the
 * search form last. Rows arrive as bare pointers and stay with this view's list, while the
 * per-server lists show the same objects. The request flags taken from the displayed columns
 * before a search are read again when its rows arrive, to decide which ones are coloured.
 */
#include "gui/explore/search/ExploreViewSearchResultMain.h"

#include "base/abstractdata/RowFilesForVListCtrl.h"
#include "base/abstractdata/RowFilesForVListCtrlHelper.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/kezdbi/VDBBase.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/RegistryAccess.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ContainerType.h"
#include "gui/explore/ExploreListImages.h"
#include "gui/explore/search/ExploreSearchPanes.h"
#include "gui/explore/search/ExploreViewSearchResultServer.h"
#include "gui/explore/search/VThreadDBSearchExMessages.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuDefs.h"
#include "gui/platform/ui/Resources.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>
#include <set>

IMPLEMENT_DYNCREATE(CVExploreViewSearchResultMain, "CVExploreViewSearchResultMain", CView)

namespace {

struct SMenuBitmap
{
    // The command is both the key in m_mapMenuBitmaps and the item that SetMenuBitmaps addresses
    // with MF_BYCOMMAND.
    UINT bitmap;
    std::uint32_t command;
};
// The bitmap ids run from 349 to 358 but the commands do not follow that order, so a pair must be
// kept together: 349 belongs to 32856, 350 to 32855.
constexpr SMenuBitmap kMenuBitmaps[] = {
    {349, 32856}, {350, 32855}, {351, 32861}, {352, 32858}, {353, 32859},
    {354, 32935}, {355, 32860}, {356, 32857}, {357, 32853}, {358, 32854},
};

// DisplayDefaultColumns goes through these ids in this order, which is not numeric: 26 comes
// between 4 and 6.
constexpr std::int32_t kDefaultColumns[] = {2, 5, 4, 26, 6, 8, 9, 12, 14, 16, 17, 18, 20};

// The library's text of an error code, "%d" without one.
class CErrorText : public CVDBBase
{
public:
    // The base is built on nullptr and Fail alone gives the object its error, so a temporary is
    // enough for DisplaySearchFinished to call ErrorToString on.
    explicit CErrorText(std::int32_t error) : CVDBBase(nullptr) { Fail(DBERROR(error)); }
};

// A payload of another type than the message's is dropped; a batch's rows go with it.
void Discard(CDynamicCastEnabler* record)
{
    // Deleting the message frees its vector but not the rows it points to, so they have to be
    // deleted before it.
    if (auto* rows = dynamic_cast<CVMessageDBSearchExRowFiles*>(record))
        rows->DeleteRows();
    delete record;
}

// The payload of the type, taken over; null (the payload discarded) for another type.
template <class T> std::unique_ptr<T> TakePayload(LPARAM lParam)
{
    // The sender must have put a CDynamicCastEnabler* into lParam; a pointer to the derived class
    // could have another address and the cast back would be wrong.
    auto* record = reinterpret_cast<CDynamicCastEnabler*>(lParam);
    std::unique_ptr<T> payload(dynamic_cast<T*>(record));
    // For a null lParam the dynamic_cast gives null too, and there is nothing to discard.
    if (!payload && record)
        Discard(record);
    return payload;
}

} // namespace

BEGIN_MESSAGE_MAP(CVExploreViewSearchResultMain, CVExploreViewSearchResultBase)
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiProgress, &CVExploreViewSearchResultMain::OnSearchProgress)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiDone, &CVExploreViewSearchResultMain::OnSearchDone)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiAddRowFiles, &CVExploreViewSearchResultMain::OnSearchAddRowFiles)
ON_REGISTERED_MESSAGE(SDBSearchExMessages::m_stcuiFinished, &CVExploreViewSearchResultMain::OnSearchFinished)
END_MESSAGE_MAP()

CVExploreViewSearchResultMain::CVExploreViewSearchResultMain() : CVExploreViewSearchResultBase(/*listOwnsRows=*/true) {}

CVExploreViewSearchResultMain::~CVExploreViewSearchResultMain() = default;

BOOL CVExploreViewSearchResultMain::OnInitDialog()
{
    CVExploreViewSearchResultBase::OnInitDialog();
    BuildLargeImageList();
    return TRUE;
}

void CVExploreViewSearchResultMain::LoadMenuBitmaps()
{
    if (m_bMenuBitmapsLoaded)
        return;
    // Set before the loop, so a picture that fails to load is not tried again until OnDestroy
    // clears the flag. The map may therefore hold fewer entries than the table.
    m_bMenuBitmapsLoaded = true;
    for (const SMenuBitmap& entry : kMenuBitmaps) {
        const QPixmap pixmap = kez::ui::LoadBitmapPixmap(entry.bitmap);
        if (pixmap.isNull())
            continue;
        auto bitmap = std::make_unique<CBitmap>();
        if (bitmap->CreateFromPixmap(pixmap))
            m_mapMenuBitmaps[entry.command] = std::move(bitmap);
    }
}

void CVExploreViewSearchResultMain::BuildLargeImageList()
{
    // A second call must not add the fixed icons again, since images are addressed by their
    // position.
    if (m_ilLarge.IsCreated())
        return;
    // A 16-bit screen gets 24-bit images, a 24-bit or 32-bit screen gets 32-bit ones; both have a
    // mask.
    const UINT flags = (ScreenDepth() < 17 ? ILC_COLOR24 : ILC_COLOR32) | ILC_MASK;
    m_ilLarge.Create(64, 64, flags, 5, 50);
    // The id is captured by value because the loader may run after the loop variable is gone.
    // ResetResults cuts the list back to kLargeImagesFixed, so adding icons here means adjusting
    // that constant.
    for (UINT id : kLargeIconResources)
        m_ilLarge.AddDeferred([id] { return kez::ui::LoadIconPixmap(id, 64, 64); });
}

void CVExploreViewSearchResultMain::OnDestroy()
{
    CVExploreViewSearchResultBase::OnDestroy();
    // When the frame closes the per-server panes may outlive this view: their lists let go
    // of the rows first.
    if (CVExploreFrame* frame = GetMasterFrame())
        for (const auto& [key, pane] : frame->GetSearchResultsServerManager().GetPanes())
            if (CVExploreViewSearchResultServer* view = kez::explore::GetSearchResultServerView(
                    dynamic_cast<CVExploreDockablePaneSearchResultServer*>(pane)))
                view->ForgetRows();
    // With one argument the bool is keepFreeText, not singleServer. The per-server panes are
    // therefore not reset by this call, which is why their lists had to forget the rows above,
    // before the rows are cleared here.
    ResetResults(true);
    // Comes after the reset, which still trims this list while it exists.
    m_ilLarge.DeleteImageList();
    m_mapMenuBitmaps.clear();
    m_bMenuBitmapsLoaded = false;
}

// Null before OnInitDialog has built the list and again after OnDestroy, so callers have to expect
// it.
CImageList* CVExploreViewSearchResultMain::GetImageListLarge()
{
    return m_ilLarge.IsCreated() ? &m_ilLarge : nullptr;
}

void CVExploreViewSearchResultMain::SetMenuBitmaps(CMenu* menu)
{
    if (!menu)
        return;
    LoadMenuBitmaps();
    // The menu gets bare pointers and the map keeps the bitmaps, so they must stay until the menu
    // is done. The same picture is used for the unchecked and the checked state.
    for (const auto& [command, bitmap] : m_mapMenuBitmaps)
        menu->SetMenuItemBitmaps(command, MF_BYCOMMAND, bitmap.get(), bitmap.get());
}

void CVExploreViewSearchResultMain::DisplayDefaultColumns()
{
    for (std::int32_t id : kDefaultColumns)
        m_LcSearchResult.DisplayColumn(id, false);
}

void CVExploreViewSearchResultMain::UpdateLargeImageList()
{
    if (!m_LcSearchResult.GetSafeHwnd())
        return;
    // Outside icon view the list is given null, so this has to be called after a change of the
    // view mode.
    m_LcSearchResult.SetImageList(IsIconView() ? GetImageListLarge() : nullptr, LVSIL_NORMAL);
}

std::uint32_t CVExploreViewSearchResultMain::GetProcessedSum() const
{
    // The map holds the latest count of a server, not its increments: if server 3 reports 100 and
    // then 250, and server 4 reports 40, the sum is 290.
    std::uint32_t sum = 0;
    for (const auto& [server, processed] : m_mapProcessedByServer)
        sum += processed;
    return sum;
}

// ---- A new search ----

void CVExploreViewSearchResultMain::ResetResults(bool singleServer, const std::wstring& freeText, bool keepFreeText)
{
    // With keepFreeText the stored text and the per-server panes stay as they are, so the caller
    // must see to it that those panes no longer show rows about to be cleared.
    if (!keepFreeText) {
        kez::explore::SearchResultFreeText() = freeText;
        // The per-server views go before the rows they show.
        kez::explore::ResetSearchResultServerPanes(GetMasterFrame());
    }
    m_mapProcessedByServer.clear();
    m_uiFoundTotal = 0;
    // Must come before m_usServerId is overwritten: both the mode and the server to detach from
    // are still those of the previous search.
    if (IsServerMode())
        DetachFromQZServerDataStuff(m_usServerId);
    else if (!m_mapRowsByUUID.empty())
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"rows by UUID outside server mode", true);
    m_usServerId = singleServer ? kNotBound : kAllServers;
    m_pServerName = nullptr;
    m_bRetrieving = false;
    ClearRowsAndTotals();
    // Removes from the end so that the remaining positions do not shift: of 12 images, 11, 10 and
    // 9 go and 0 to 8 stay for the next search.
    while (m_ilLarge.IsCreated() && m_ilLarge.GetImageCount() > kLargeImagesFixed)
        m_ilLarge.Remove(m_ilLarge.GetImageCount() - 1);
}

const std::uint32_t* CVExploreViewSearchResultMain::GetFilePoolRequest(bool* keywordCountWanted,
                                                                       bool* keywordNamesWanted,
                                                                       bool* parentFolderWanted)
{
    const std::set<unsigned int> icons{CRowFiles::eColFolderLinks, CRowFiles::eColLockedBy, CRowFiles::eColCheckedOutBy,
                                       CRowFiles::eColExpirationDate};
    bool countWanted = false;
    bool namesWanted = false;
    // Kept in the member because OnSearchAddRowFiles tests its bits later. The helper fills local
    // flags, so a caller may pass null for an answer it does not need.
    m_uiRequest = static_cast<std::uint32_t>(CRowFilesForVListCtrlHelper::GetFilePoolRequestFromShownColumns(
        m_LcSearchResult, &icons, &countWanted, &namesWanted));
    if (keywordCountWanted)
        *keywordCountWanted = countWanted;
    if (keywordNamesWanted)
        *keywordNamesWanted = namesWanted;
    if (parentFolderWanted)
        *parentFolderWanted = m_LcSearchResult.IsColumnDisplayed(CRowFiles::eColFolderUUID);
    // Points into the view and changes with the next request; StartSearch copies the value at
    // once.
    return &m_uiRequest;
}

// ---- Layout ----

void CVExploreViewSearchResultMain::LoadListLayout(const std::wstring& layoutKey)
{
    if (layoutKey.empty())
        return;
    m_LcSearchResult.LoadSettingsFromRegistry(GetRegistryRootKeyPath() + L"\\" + layoutKey, kListSettingsKey);
    // The loaded settings can change the view mode, so the image list has to follow.
    UpdateLargeImageList();
}

void CVExploreViewSearchResultMain::SaveListLayout(const std::wstring& layoutKey)
{
    if (layoutKey.empty())
        return;
    m_LcSearchResult.SaveSettingsToRegistry(GetRegistryRootKeyPath() + L"\\" + layoutKey, kListSettingsKey);
}

// ---- The threads' messages ----

LRESULT CVExploreViewSearchResultMain::OnSearchProgress(WPARAM wParam, LPARAM lParam)
{
    // The payload is owned from here on, so it is freed on the early returns as well, including
    // the one for a message without a server.
    std::unique_ptr<CVMessageDBSearchExProgressInfo> message = TakePayload<CVMessageDBSearchExProgressInfo>(lParam);
    if (!message)
        return 0;
    const auto serverId = static_cast<std::uint16_t>(wParam);
    const auto value = static_cast<std::uint32_t>(message->m_iValue);
    message.reset();
    if (serverId == kNotBound)
        return 0;
    // A search on one server needs no sum, and m_mapProcessedByServer is left untouched.
    if (IsServerMode()) {
        SetSearchProgress(serverId, value);
        return 0;
    }
    kez::explore::SetSearchProgressToSearchResultServer(GetMasterFrame(), serverId, value);
    // Replaces the server's previous count. It has to be stored before GetProcessedSum, or the
    // total shown would lag one message behind.
    m_mapProcessedByServer[serverId] = value;
    SetSearchProgress(serverId, GetProcessedSum());
    return 0;
}

LRESULT CVExploreViewSearchResultMain::OnSearchDone(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CVMessageDBSearchExProgressInfo> message = TakePayload<CVMessageDBSearchExProgressInfo>(lParam);
    if (!message)
        return 0;
    const auto serverId = static_cast<std::uint16_t>(wParam);
    const auto value = static_cast<std::uint32_t>(message->m_iValue);
    message.reset();
    CVExploreFrame* frame = GetMasterFrame();
    if (serverId == kNotBound || !frame)
        return 0;
    if (!IsServerMode()) {
        kez::explore::SetSearchProgressDoneToSearchResultServer(frame, serverId, value);
        // Final counts are added once per message: 12 from one server and 30 from another make 42.
        m_uiFoundTotal += value;
    }
    // The form comes last because, once no server is awaited, it calls back into this view's
    // SetSearchProgressDone, and the total must include this server by then.
    if (kez::explore::ISearchRunReceiver* form = kez::explore::GetSearchRunReceiver(frame))
        form->OnServerSearchDone(serverId, value);
    return 0;
}

LRESULT CVExploreViewSearchResultMain::OnSearchAddRowFiles(WPARAM wParam, LPARAM lParam)
{
    std::unique_ptr<CVMessageDBSearchExRowFiles> message = TakePayload<CVMessageDBSearchExRowFiles>(lParam);
    if (!message)
        return 0;
    const auto serverId = static_cast<std::uint16_t>(wParam);
    CVExploreFrame* frame = GetMasterFrame();
    if (serverId == kNotBound || !frame) {
        // No list will take these rows, and the message's destructor does not delete them.
        message->DeleteRows();
        return 0;
    }
    for (CRowFilesForVListCtrlIIS* row : message->m_vecRows) {
        if (!row)
            continue;
        // The type's name, from the server's type cache, which the GUI thread reads.
        if (!row->HasTypeName())
            row->SetTypeNameReference(row->GetType());
        // Folders and other containers are never marked as empty files.
        if (IsContainerType(row->GetType()))
            continue;
        // A zero size or null checksum counts only if the search asked for it. With flag 0x40 set
        // and size 0 the row is marked; without the flag, 0 may just mean the size was not
        // fetched.
        const bool noSize = (m_uiRequest & kRequestSizes) != 0 && row->GetSizeAndType().m_ui64Size == 0;
        const bool noChecksum = (m_uiRequest & kRequestChecksums) != 0 && row->GetChecksum().IsNull();
        // The COLORREF 0x9999FF has red FF and green and blue 99, a light red.
        if (noSize || noChecksum)
            row->SetColor(CVListCtrlColor(kEmptyFileBackground, true), 0, CVListCtrlColorInfo::kBackgroundColor);
    }
    const bool combined = !IsServerMode();
    // The list that owns the rows takes them first, then the server's own view gets the same
    // pointers.
    AddpRowFiles(serverId, *message, combined ? GetProcessedSum() : 0);
    if (combined)
        kez::explore::AddpRowFilesToSearchResultServer(frame, serverId, *message);
    // The rows are the list's now; the message goes with its vector only.
    return 0;
}

LRESULT CVExploreViewSearchResultMain::OnSearchFinished(WPARAM wParam, LPARAM lParam)
{
    const auto serverId = static_cast<std::uint16_t>(wParam);
    if (serverId == kNotBound)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"a search end without a server", true);
    CVExploreFrame* frame = GetMasterFrame();
    if (!frame)
        return 0;
    // Here lParam is a number and not a payload, so nothing is taken over or freed. It packs the
    // kind and the error together; StopSearch posts the same message itself with the code 1.
    const auto code = static_cast<std::uint32_t>(lParam);
    const std::uint32_t kind = SearchFinishedKind(code);
    const std::int32_t error = SearchFinishedError(code);
    SetSearchFinished(serverId, kind, error, nullptr);
    if (!IsServerMode())
        kez::explore::SetSearchFinishedToSearchResultServer(frame, serverId, kind, error);
    // Must stay the last step: when the last awaited server ends, the form may start the next
    // search at once, and this view then belongs to that one.
    if (kez::explore::ISearchRunReceiver* form = kez::explore::GetSearchRunReceiver(frame))
        form->OnServerSearchFinished(serverId, kind, error);
    return 0;
}

void CVExploreViewSearchResultMain::DisplaySearchFinished(std::uint32_t kind, std::int32_t error,
                                                          const std::wstring& errorText)
{
    // Set for each server that ends, not only the last, and even when there is no status bar to
    // write to.
    m_bFinished = true;
    CFMFCStatusBar* bar = m_pStatusBar ? m_pStatusBar : GetpStatusBar();
    if (!bar)
        return;
    std::wstring failure = errorText;
    // The caller's text wins, then the library's text for a nonzero number; with an empty text and
    // error 0 the busy message is used.
    if (failure.empty())
        failure = error != 0 ? kez::utils::FromUtf8(CErrorText(error).ErrorToString()) : L"server busy - try again";
    const std::wstring kindText = FinishedKindText(kind, failure);
    ShowFinalStatus(*bar, kindText);
    MessageBeep(MB_ICONEXCLAMATION);
}

/*
 * Shows chat lines in a list box and turns edits of the input box into sent messages. Received
 * lines enter through QueueChatMessage, wait in m_queued and reach the list in
 * FlushQueuedMessages, which a single-shot timer calls. Showing a line directly and copying the
 * history both flush first, so that the list keeps the order of arrival. Input runs through
 * OnChangeMessageInput, which recognises Enter by the line break it leaves, cleans the text and
 * hands it to the CVChatFrame found in OnCreate.
 */
#include "gui/tools/chat/ChatView.h"

#include "base/utilities/KezDebug.h"
#include "base/utilities/TextValidators.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/Beep.h"
#include "gui/platform/ui/DialogSize.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/platform/ui/Resizable.h"
#include "gui/platform/ui/RichEditThemed.h"
#include "gui/tools/chat/ChatFrame.h"
#include "gui/tools/chat/ChatLines.h"
#include "gui/tools/chat/ChatMainFrame.h"
#include "gui/tools/chat/ChatViewLayout.h"

#include <QListView>
#include <QTimer>

#include <chrono>
#include <utility>

IMPLEMENT_DYNCREATE(CVChatView, "CVChatView", CView)

namespace {

using ChatView = CVChatView;

const bool g_chatTemplateSize =
    RegisterDialogSize(ChatView::IDD, SIZE{ChatView::kTemplateWidth, ChatView::kTemplateHeight}) != FALSE;

const kez::ui::CMenuTemplateRegistrar
    g_menu(ChatView::IDR_MENU_CHAT_VIEW,
           {kez::ui::MenuPopup(L"Popup ChatView Messages",
                               {kez::ui::MenuItem(ChatView::ID_POPUP_CHATVIEW_COPY, L"&Copy\tCtrl+C")})});

constexpr int kInputHeight = 24;
// While appending costs more than kCostlyFlushNs, a received line close behind the last
// append waits until kFlushDelayMs after it for others to join its batch.
constexpr int kFlushDelayMs = 10;
// 2 ms. After an append that cost 1.5 ms the next line goes without delay; after one of 3 ms a
// line close behind it waits.
constexpr std::int64_t kCostlyFlushNs = 2000000;
// The keyboard's context menu opens this far right of and below the list's corner.
constexpr int kKeyboardMenuOffset = 4;

// A static inside the function exists from its first use, whatever the order of static
// initialization. While it is empty, nothing is reported.
ChatView::AppendObserver& Observer()
{
    static ChatView::AppendObserver observer;
    return observer;
}

std::int64_t SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

BEGIN_MESSAGE_MAP(CVChatView, CResizableFormView)
ON_WM_CREATE()
ON_WM_GETMINMAXINFO()
ON_WM_CONTEXTMENU()
ON_COMMAND(CVChatView::ID_POPUP_CHATVIEW_COPY, &CVChatView::OnContextMenuCopy)
ON_CONTROL(EN_CHANGE, CVChatView::IDC_RE_MESSAGE_INPUT, &CVChatView::OnChangeMessageInput)
END_MESSAGE_MAP()

CVChatView::CVChatView() : CResizableFormView(IDD)
{
    (void)g_chatTemplateSize;
    (void)g_menu;
}

CVChatView::~CVChatView() = default;

ChatView::AppendObserver CVChatView::SetAppendObserver(AppendObserver observer)
{
    // The replaced observer goes back to the caller, who can install it again afterwards.
    return std::exchange(Observer(), std::move(observer));
}

int CVChatView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CResizableFormView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The creating frame passes its CCreateContext here. Without one the view is still created,
    // but m_pChatFrame stays null and OnChangeMessageInput reports an error instead of sending.
    const auto* context = lpCreateStruct ? static_cast<const CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    m_pChatFrame = context ? dynamic_cast<CVChatFrame*>(context->m_pCurrentFrame) : nullptr;
    if (!m_pChatFrame)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);

    CSize form;
    GetDialogSizeInPixels(IDD, form);
    // The rows are laid out from the bottom up, and the list gets what is left. With a form 200
    // high the input starts at 200 - 4 - 24 = 172, the hint at 172 - 16 - 2 = 154, and the list
    // ends at 152.
    const int right = form.cx - kMargin;
    const int inputTop = form.cy - kMargin - kInputHeight;
    const int hintTop = inputTop - kLabelHeight - 2;
    if (!m_stMessages.Create(L"Static", L"Messages:", WS_CHILD | WS_VISIBLE,
                             RECT{kMargin, kMargin, right, kMargin + kLabelHeight}, this, IDC_ST_MESSAGES) ||
        !m_lbMessages.CreateEx(WS_EX_CLIENTEDGE, L"ListBox", L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOSEL |
                                   LBS_NOINTEGRALHEIGHT,
                               RECT{kMargin, kMargin + kLabelHeight, right, hintTop - 2}, this, IDC_LB_MESSAGES) ||
        !m_stHint.Create(L"Static",
                         L"To send a message to the selected server, group, or user, type a message in the box, and "
                         L"then press ENTER.",
                         WS_CHILD | WS_VISIBLE, RECT{kMargin, hintTop, right, hintTop + kLabelHeight}, this,
                         IDC_ST_HINT) ||
        !m_reMessageInput.Create(L"RichEdit20W", L"",
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN |
                                     ES_AUTOHSCROLL,
                                 RECT{kMargin, inputTop, right, inputTop + kInputHeight}, this, IDC_RE_MESSAGE_INPUT))
        return -1;
    CRichEditThemed::Attach(m_reMessageInput);
    return 0;
}

void CVChatView::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    // Until OnInitialUpdate has stored the form's size both extents are 0, and the limits already
    // in lpMMI stand.
    if (m_minTrackSize.cx > 0 && m_minTrackSize.cy > 0)
        lpMMI->ptMinTrackSize = POINT{m_minTrackSize.cx, m_minTrackSize.cy};
}

void CVChatView::OnInitialUpdate()
{
    CResizableFormView::OnInitialUpdate();
    CSize form;
    GetDialogSizeInPixels(IDD, form);
    // The list takes up growth in both directions, the input box in width alone; the hint and the
    // input box stay at the bottom.
    kez::ui::AnchorAtLayoutSize(*this, form, [this] {
        AddAnchor(IDC_ST_MESSAGES, TOP_LEFT, TOP_LEFT);
        AddAnchor(IDC_LB_MESSAGES, TOP_LEFT, BOTTOM_RIGHT);
        AddAnchor(IDC_ST_HINT, BOTTOM_LEFT, BOTTOM_LEFT);
        AddAnchor(IDC_RE_MESSAGE_INPUT, BOTTOM_LEFT, BOTTOM_RIGHT);
    });
    // A rich edit sends EN_CHANGE just when its event mask asks for it; without this bit
    // OnChangeMessageInput would not be called and Enter would send nothing.
    m_reMessageInput.SetEventMask(m_reMessageInput.GetEventMask() | ENM_CHANGE);
    m_minTrackSize = form;
    SetScaleToFitSize(form);
    m_reMessageInput.SetFocus();
}

void CVChatView::AppendLines(const std::vector<std::wstring>& lines)
{
    CVLightLockGuard guard(m_lock);
    const int last = m_lbMessages.AddStrings(lines);
    if (last == LB_ERR)
        return;
    // Moves to the newest line. UpdateWindow then paints at once, so that the repaint is part of
    // the cost FlushQueuedMessages measures.
    m_lbMessages.SetCurSel(last);
    m_lbMessages.SetCaretIndex(last, TRUE);
    m_lbMessages.UpdateWindow();
}

bool CVChatView::DisplayChatMessage(const std::wstring& text)
{
    // The waiting lines came earlier, so they go in first.
    FlushQueuedMessages();
    AppendLines({text});
    return true;
}

void CVChatView::QueueChatMessage(const std::wstring& text, std::int64_t deliveredNs, int alertKind)
{
    m_queued.push_back({text, deliveredNs});
    // A set: ten waiting lines of kind 1 raise one alert. Kind 0 asks for none.
    if (alertKind != 0)
        m_queuedAlerts.insert(alertKind);
    // One timer serves the whole batch, so later lines just join the queue. Without a widget the
    // line stays queued until something else flushes.
    if (m_bFlushPosted || !GetWidget())
        return;
    m_bFlushPosted = true;
    // The server data hands on one message per idle pass, so lines come one by one. While an
    // append is cheap each goes at the next turn of the event loop; once appending and
    // repainting cost more than the lines' spacing, a line close behind the last append waits
    // a little and the lines that arrive meanwhile join it, so that a flood costs one append
    // and repaint per batch instead of one per line and never falls behind.
    const std::int64_t sinceLast = (SteadyNs() - m_lastFlushNs) / 1000000;
    // If the last append cost 5 ms and ended 4 ms ago, the line waits 10 - 4 = 6 ms; if it ended
    // 12 ms ago, the delay is 0.
    const int delay = m_lastFlushCostNs < kCostlyFlushNs || sinceLast >= kFlushDelayMs
                          ? 0
                          : static_cast<int>(kFlushDelayMs - sinceLast);
    // The timer keeps the handle rather than the view and looks the view up when it fires, so a
    // view destroyed in the meantime is not touched.
    const HWND hWnd = m_hWnd;
    QTimer::singleShot(delay, GetWidget(), [hWnd] {
        if (auto* view = dynamic_cast<CVChatView*>(CWnd::FromHandlePermanent(hWnd)))
            view->FlushQueuedMessages();
    });
}

void CVChatView::FlushQueuedMessages()
{
    // Cleared before anything else, so that a line queued while this runs posts a timer of its own
    // instead of being left waiting. After a direct flush the old timer still fires; it finds an
    // empty queue or takes newer lines a little early.
    m_bFlushPosted = false;
    if (m_queued.empty() && m_queuedAlerts.empty())
        return;
    const std::int64_t start = SteadyNs();
    // Both containers are emptied before the append, so a nested call cannot append the same lines
    // or raise the same alerts twice.
    std::vector<SQueued> queued = std::exchange(m_queued, {});
    const std::set<int> alerts = std::exchange(m_queuedAlerts, {});
    std::vector<std::wstring> lines;
    lines.reserve(queued.size());
    // Moves the text alone; deliveredNs stays in queued for the observer below.
    for (SQueued& line : queued)
        lines.push_back(std::move(line.text));
    AppendLines(lines);
    if (const AppendObserver& observer = Observer()) {
        const std::int64_t now = SteadyNs();
        for (const SQueued& line : queued)
            observer(line.deliveredNs, now);
    }
    for (int kind : alerts)
        kez::chat::GetChatMainFrame().ShowMessageAlert(kind);
    // The cost spans the append, the repaint, the observer and the alerts. The next
    // QueueChatMessage derives its delay from these two values.
    m_lastFlushNs = SteadyNs();
    m_lastFlushCostNs = m_lastFlushNs - start;
}

bool CVChatView::CopyAllToClipboard()
{
    // Lines still waiting belong to the copy as well.
    FlushQueuedMessages();
    const int count = m_lbMessages.GetCount();
    if (count == LB_ERR)
        return false;
    std::wstring text;
    std::wstring line;
    for (int i = 0; i < count; ++i) {
        m_lbMessages.GetText(i, line);
        text += line;
        // A line that already ends in a break gets no second one: "a" and "b\n" are copied as
        // "a\nb\n".
        if (line.empty() || line.back() != L'\n')
            text += L'\n';
    }
    return ClipboardUtility::CopyTextToClipboard(text, m_hWnd);
}

void CVChatView::EnableInput(bool enable)
{
    if (m_reMessageInput.GetSafeHwnd())
        m_reMessageInput.EnableWindow(enable ? TRUE : FALSE);
}

bool CVChatView::HasInputFocus() const
{
    const CWnd* focus = CWnd::GetFocus();
    // OnMessageReceived of the left pane asks this to decide whether the user needs an alert.
    return focus && m_reMessageInput.GetSafeHwnd() && focus->GetSafeHwnd() == m_reMessageInput.GetSafeHwnd();
}

void CVChatView::SetInputText(const std::wstring& text, long caret)
{
    // The platform's edit reports the program's own change too; the caller decides as if
    // it did not, so that only the user's Enter sends.
    m_bSettingInput = true;
    m_reMessageInput.SetWindowText(text.c_str());
    m_reMessageInput.SetSel(caret, caret);
    m_bSettingInput = false;
}

// Enter is not seen as a key but as a break in the changed text. If the text without its breaks
// equals m_strLastInput, nothing but a break was added, and the text is sent: "hi" followed by
// "hi\n" sends "hi". Pasting "a\nb" into an empty box yields "ab", which differs from the last
// input, so it stays in the box unsent.
void CVChatView::OnChangeMessageInput()
{
    if (m_bSettingInput)
        return;
    std::wstring text;
    m_reMessageInput.GetWindowText(text);
    if (text.empty()) {
        m_strLastInput.clear();
        return;
    }
    bool send = false;
    if (const std::size_t lastBreak = text.rfind(L'\n'); lastBreak != std::wstring::npos) {
        // Where the last break stood, counted without the breaks: the platform writes a break
        // as one '\n' where a Windows edit writes "\r\n".
        long caret = 0;
        // For "he\nllo" the last break is at index 2, so the caret is set to 2 in the joined
        // "hello", where the user pressed Enter.
        for (std::size_t i = 0; i < lastBreak; ++i)
            if (text[i] != L'\n' && text[i] != L'\r')
                ++caret;
        std::wstring joined = text;
        std::erase_if(joined, [](wchar_t c) { return c == L'\n' || c == L'\r'; });
        SetInputText(joined, caret);
        text = std::move(joined);
        // Enter in an empty box leaves nothing but the break, and there is nothing to send.
        if (text.empty()) {
            m_strLastInput.clear();
            return;
        }
        send = text == m_strLastInput;
    }
    std::wstring corrected;
    std::size_t first = kez::utils::kNoPosition;
    std::set<wchar_t> bad;
    // A true result leads to the correction: bad holds the distinct offending characters, first
    // the position of the first one, and corrected the text with '_' in their place. One distinct
    // character is taken out at first with a beep; several are replaced and listed in a warning.
    if (kez::utils::IsValidMessageText(text, &corrected, &first, &bad, L'_')) {
        if (bad.size() == 1) {
            MessageBeep(MB_ICONEXCLAMATION);
            text.erase(first, 1);
            SetInputText(text, static_cast<long>(first));
        } else {
            text = corrected;
            SetInputText(text, static_cast<long>(first));
            ShowAppMessageBox(kez::chat::BuildInvalidCharactersWarning(bad).c_str(), L"Warning", MB_ICONEXCLAMATION, 0);
        }
        // Corrected text is not sent at once. It becomes the last input, so the next Enter finds
        // it unchanged and sends it.
        m_strLastInput = text;
        return;
    }
    // Stored before the attempt: if sending fails, the text stays in the box and another Enter
    // matches it and tries again.
    m_strLastInput = text;
    if (!send)
        return;
    if (!m_pChatFrame) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    if (m_pChatFrame->SendChatMessage(text)) {
        DisplayChatMessage(text);
        m_strLastInput.clear();
        SetInputText(L"", 0);
    }
}

void CVChatView::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!pWnd || pWnd->GetSafeHwnd() != m_lbMessages.GetSafeHwnd())
        return;
    // This position marks a menu opened from the keyboard, which has no mouse point to open at.
    if (point.x == -1 && point.y == -1) {
        CPoint corner(kKeyboardMenuOffset, kKeyboardMenuOffset);
        m_lbMessages.ClientToScreen(&corner);
        point = corner;
    }
    CMenu menu;
    // The popup belongs to menu, which therefore has to live until TrackPopupMenu returns.
    CMenu* popup = menu.LoadMenu(IDR_MENU_CHAT_VIEW) ? menu.GetSubMenu(0) : nullptr;
    if (!popup) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CVChatView::OnContextMenuCopy()
{
    CopyAllToClipboard();
}

BOOL CVChatView::PreTranslateMessage(MSG* pMsg)
{
    // Taken before the focused control sees the key, so in the input box too Ctrl+C copies the
    // history and not the box's selection. With Shift or Alt held the key passes on.
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == 'C' && (GetKeyState(VK_CONTROL) & 0x8000) != 0 &&
        (GetKeyState(VK_SHIFT) & 0x8000) == 0 && (GetKeyState(VK_MENU) & 0x8000) == 0) {
        CopyAllToClipboard();
        return TRUE;
    }
    return CResizableFormView::PreTranslateMessage(pMsg);
}

#pragma once

// The chat's right pane: the history, one line per message or notice, and the input box.
// Enter sends the box's text to the receiver selected on the left; characters a message may
// not hold are taken out or replaced first. The history can be copied as a whole (its
// context menu, or Ctrl+C anywhere in the view).

#include "base/utilities/LightLock.h"
#include "gui/platform/ui/FrameWnd.h"
#include "gui/platform/ui/HScrollListBox.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/platform/ui/ResizableFormView.h"
#include "gui/platform/ui/RichEditCtrl.h"
#include "gui/platform/ui/Static.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class CVChatFrame;

class CVChatView : public CResizableFormView
{
    DECLARE_DYNCREATE(CVChatView)

public:
    enum : UINT
    {
        IDD = 399,
        IDC_ST_MESSAGES = 1612,
        IDC_LB_MESSAGES = 1609,
        IDC_ST_HINT = 1613,
        IDC_RE_MESSAGE_INPUT = 1010,
        IDR_MENU_CHAT_VIEW = 729,
        ID_POPUP_CHATVIEW_COPY = 33640,
    };
    static constexpr int kTemplateWidth = 425;
    static constexpr int kTemplateHeight = 122;

    // Told of every received line the history takes: the steady-clock time (ns) the client
    // library delivered it, and the time it was appended.
    using AppendObserver = std::function<void(std::int64_t deliveredNs, std::int64_t appendedNs)>;
    static AppendObserver SetAppendObserver(AppendObserver observer);

    CVChatView();
    ~CVChatView() override;

    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Appends one line at once, after the received lines still waiting; always true.
    bool DisplayChatMessage(const std::wstring& text);
    // A received line: appended at the next turn of the event loop, or, while appends are
    // costly, a few milliseconds later with the lines that follow it. Waiting lines are
    // appended and painted together, in order. A non-zero alert kind is raised once
    // per batch.
    void QueueChatMessage(const std::wstring& text, std::int64_t deliveredNs, int alertKind);
    // Appends what is waiting.
    void FlushQueuedMessages();
    bool CopyAllToClipboard();
    void EnableInput(bool enable);
    bool HasInputFocus() const;

    CHScrollListBox& GetHistory() { return m_lbMessages; }
    CRichEditCtrl& GetInput() { return m_reMessageInput; }
    const std::wstring& GetLastInput() const { return m_strLastInput; }
    CVChatFrame* GetChatFrame() const { return m_pChatFrame; }

    void OnChangeMessageInput();
    void OnContextMenuCopy();

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // The form template's size, from the first update on.
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnContextMenu(CWnd* pWnd, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    struct SQueued
    {
        std::wstring text;
        std::int64_t deliveredNs = 0;
    };

    void AppendLines(const std::vector<std::wstring>& lines);
    // Puts text into the box without a change notice of its own.
    void SetInputText(const std::wstring& text, long caret);

    CHScrollListBox m_lbMessages;
    CRichEditCtrl m_reMessageInput;
    CStatic m_stMessages;
    CStatic m_stHint;
    CVChatFrame* m_pChatFrame = nullptr;
    CSize m_minTrackSize{0, 0};
    std::wstring m_strLastInput;
    CVLightLock m_lock;
    std::vector<SQueued> m_queued;
    std::set<int> m_queuedAlerts;
    bool m_bFlushPosted = false;
    // The steady clock (ns) when the last append of waiting lines ended, and what it cost.
    std::int64_t m_lastFlushNs = 0;
    std::int64_t m_lastFlushCostNs = 0;
    bool m_bSettingInput = false;
};

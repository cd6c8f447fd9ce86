#pragma once

#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QObject;

constexpr UINT TTI_NONE = 0;
constexpr UINT TTI_INFO = 1;
constexpr UINT TTI_WARNING = 2;
constexpr UINT TTI_ERROR = 3;

constexpr DWORD TTDT_AUTOMATIC = 0;
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_BALLOON = 0x40;

// Tool tips for other windows: each tool is a window, optionally a rectangle of it in
// client coordinates, with its text. The tip shows through QToolTip when the pointer
// rests over the tool, while the control is active.
class CToolTipCtrl : public CWnd
{
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    using CWnd::Create;
    // A hidden window under pParentWnd that holds the tools.
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

    // nIDTool tells several tools of one window apart. FALSE for a window that does not
    // exist, a tool that exists already, or no text.
    BOOL AddTool(CWnd* pWnd, LPCWSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCWSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(std::wstring& text, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    int GetToolCount() const;
    // An inactive control shows no tips and hides the one it shows.
    void Activate(BOOL bActivate);
    BOOL IsActive() const { return m_active ? TRUE : FALSE; }
    // Qt sees the pointer itself, so relayed mouse messages are not needed.
    void RelayEvent(MSG* pMsg) {}
    // Qt lays out and wraps tips itself; the width is kept for callers that read it back.
    int SetMaxTipWidth(int iWidth);
    // A title shown in bold above every tip; the icon (TTI_) is kept, Qt's tips show none.
    BOOL SetTitle(UINT uIcon, LPCWSTR lpstrTitle);
    const std::wstring& GetTitle() const { return m_title; }
    UINT GetTitleIcon() const { return m_titleIcon; }
    // TTDT_ delays in milliseconds; Qt times its tips itself, so they are kept only.
    void SetDelayTime(DWORD dwDuration, int iTime);
    int GetDelayTime(DWORD dwDuration) const;
    // What the tip of a tool's text shows: the text, under the title when there is one.
    QString FormatTip(const std::wstring& text) const;

    // The tool under a point of the widget, for the event filter; its text or empty.
    std::wstring TextAt(QWidget* widget, int x, int y) const;

private:
    struct Tool
    {
        QPointer<QWidget> widget;
        HWND hwnd = nullptr;
        UINT_PTR id = 0;
        bool hasRect = false;
        RECT rect;
        std::wstring text;
    };

    Tool* Find(CWnd* pWnd, UINT_PTR nIDTool);
    const Tool* Find(CWnd* pWnd, UINT_PTR nIDTool) const;

    std::vector<Tool> m_tools;
    std::unique_ptr<QObject> m_filter;
    bool m_active = true;
    int m_maxTipWidth = -1;
    std::wstring m_title;
    UINT m_titleIcon = 0;
    std::map<DWORD, int> m_delays;
};

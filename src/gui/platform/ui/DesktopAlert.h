#pragma once

#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/MenuDefs.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/Wnd.h"

#include <QPointer>

#include <memory>
#include <string>

class QPropertyAnimation;
class QTimer;

// What a desktop alert shows: an icon, a text and a link whose click gives the command.
class CMFCDesktopAlertWndInfo
{
public:
    HICON m_hIcon = nullptr;
    std::wstring m_strText;
    std::wstring m_strURL;
    UINT m_nURLCmdID = 0;
};

// A small top-most popup at the bottom right of the screen's work area (or at a given
// point) with an icon, a text, a link and a close button. It is translucent, may fade in
// and out, and closes itself after the auto-close time (0: never). A click on the link
// asks OnClickLinkButton; when that declines, the owner gets WM_COMMAND with the link's
// command. The window deletes itself when it is gone.
class CMFCDesktopAlertWnd : public CWnd
{
public:
    // The animation kinds; the same values as the popup menus' kinds.
    enum AnimationType
    {
        NO_ANIMATION = 0,
        UNFOLD = 1,
        SLIDE = 2,
        FADE = 3,
        SYSTEM_DEFAULT_ANIMATION = 4
    };
    static constexpr int kDefaultAutoCloseTime = 5000;
    static constexpr BYTE kDefaultTransparency = 255;

    CMFCDesktopAlertWnd();
    ~CMFCDesktopAlertWnd() override;

    using CWnd::Create;
    // ptPos (-1, -1): the bottom right corner of the work area. FALSE when it exists
    // already or the window cannot be made.
    virtual BOOL Create(CWnd* pWndOwner, CMFCDesktopAlertWndInfo& params, HMENU hMenu = nullptr,
                        CPoint ptPos = CPoint(-1, -1));

    // Any animation kind of the layer (its value is what counts).
    template <class T> void SetAnimationType(T type) { SetAnimationTypeValue(static_cast<int>(type)); }
    int GetAnimationType() const { return m_nAnimationType; }
    // The length of a fade in milliseconds (10 to 5000).
    void SetAnimationSpeed(UINT nSpeed);
    UINT GetAnimationSpeed() const { return m_nAnimationSpeed; }
    // 0 (clear) to 255 (opaque).
    void SetTransparency(BYTE nTransparency);
    BYTE GetTransparency() const { return m_nTransparency; }
    // Milliseconds, 0 for no automatic close; negative counts as 0.
    void SetAutoCloseTime(int nTime);
    int GetAutoCloseTime() const { return m_nAutoCloseTime; }
    void SetSmallCaption(BOOL bSmallCaption = TRUE) { m_bSmallCaption = bSmallCaption; }
    BOOL HasSmallCaption() const { return m_bSmallCaption; }

    // Where the alert was shown last, in screen coordinates.
    CPoint GetLastPos() const { return m_ptLastPos; }
    HWND GetOwnerHwnd() const { return m_hWndOwner; }
    const CMFCDesktopAlertWndInfo& GetInfo() const { return m_info; }

    // The link was clicked: TRUE when handled here. The default declines.
    virtual BOOL OnClickLinkButton(UINT uiCmdID) { return FALSE; }
    // Closes the alert (fading out when it fades), as its close button does.
    void CloseAlert();

    // For the layer and tests: what a click on the link does.
    void ClickLink();

protected:
    QWidget* CreateWidget(const CREATESTRUCT& cs, QWidget* parentWidget) override;
    LPCWSTR GetDefaultClassName() const override { return L"AfxDesktopAlert"; }
    void PostNcDestroy() override { delete this; }

private:
    void SetAnimationTypeValue(int type) { m_nAnimationType = type; }
    void StartAutoClose();

    CMFCDesktopAlertWndInfo m_info;
    HWND m_hWndOwner = nullptr;
    int m_nAnimationType = NO_ANIMATION;
    UINT m_nAnimationSpeed = 300;
    BYTE m_nTransparency = kDefaultTransparency;
    int m_nAutoCloseTime = kDefaultAutoCloseTime;
    BOOL m_bSmallCaption = TRUE;
    CPoint m_ptLastPos;
    bool m_closing = false;
    QPointer<QTimer> m_autoClose;
    QPointer<QPropertyAnimation> m_fade;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

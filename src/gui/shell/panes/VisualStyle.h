#pragma once

// Applying the stored look: the visual manager of the chosen style with its tab, docking
// and tooltip settings. The tabbed panes, the docking manager, the main frame and the
// application's high-colour flag are reached through ILookHost.

namespace kez::shell {

// Tab styles of tabbed panes.
constexpr int kTabStyle3D = 0;
constexpr int kTabStyle3DRounded = 6;

constexpr unsigned char kFirstVisualStyle = 1;
constexpr unsigned char kLastVisualStyle = 11;

class ILookHost
{
public:
    virtual ~ILookHost() = default;

    // The tab style every tabbed pane draws with from its next reset.
    virtual void SetTabbedPaneTabStyle(int style) = 0;
    // Recreates the tabs of all tabbed panes.
    virtual void ResetTabbedPaneTabs() = 0;
    // Docking switches to smart docking.
    virtual void SetSmartDocking() = 0;
    virtual void SetHighColorDisplay(bool highColor) = 0;
    virtual int ScreenBitsPerPixel() const = 0;

    // Whether a main frame exists; the frame calls below come only when it does.
    virtual bool HasMainFrame() const = 0;
    virtual void LockFrameUpdates() = 0;
    // Automatic colours of docked tabs, the panes' frames and the frame's layout.
    virtual void ApplyLook(bool dockedTabColors) = 0;
    // Unlocks window updates and redraws the frame at once, erasing it.
    virtual void UnlockAndRedrawFrame() = 0;
};

// Reads the look option set and applies it. A stored style outside 1 to 11 is replaced by
// the default and stored. Returns the style applied.
unsigned char ApplyVisualStyle(ILookHost& host);

} // namespace kez::shell

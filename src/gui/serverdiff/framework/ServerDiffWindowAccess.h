#pragma once

// What the kind framework needs of the server diff window around it: the tab frame that
// hosts a kind frame (its status bar and progress bar carry the compare channel) and the
// window's options pane. UI thread, except FindOptionsView.

#include <string>

class CFrameWnd;
class CProgressCtrl;
class CServerDiffOptionsView;
class CServerDiffTabFrame;
struct SServerDiffSide;

namespace kez::serverdiff {

// The frame as a tab frame; null for another class or null.
CServerDiffTabFrame* AsTabFrame(CFrameWnd* frame);
// Part 0 of the tab's status bar; nothing without a tab frame or its window.
void SetTabStatusText(CServerDiffTabFrame* tab, const std::wstring& text);
// Null without a tab frame, its window or its progress bar.
CProgressCtrl* GetTabProgress(CServerDiffTabFrame* tab);
// Whether the tab frame's window exists.
bool HasTabWindow(const CServerDiffTabFrame* tab);
// The options pane of the server diff window (managed window 718). windowFound tells
// whether the window exists, so that a window without a pane can be reported.
CServerDiffOptionsView* FindOptionsView(bool* windowFound);
// The run options the framework reads: "Show differences" and the two sides.
bool GetShowDifferences(const CServerDiffOptionsView& options);
const SServerDiffSide& GetSide(const CServerDiffOptionsView& options, bool left);

} // namespace kez::serverdiff

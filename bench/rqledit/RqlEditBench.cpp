// The RQL rich edit on the offscreen platform.
//
// ColorizeAll on a text of N lines (--lines=N, default 10,000) of statements with bracketed
// names, literals and comments: the time until it returns with the visible lines coloured
// (target 200 ms; the rest is left to the timer). The median of --runs=K (default 5).
//
// Keystrokes: K keystrokes (--keys=K, default 200) that recolour (quote, brackets, slash,
// star), typed in mid-text where the caret is in view, each timed from WM_CHAR until the
// control has handled it and the pending layout and paint have run (target 16 ms, median and
// worst). A quote opens a literal that runs to the end of the text, so every other keystroke
// recomputes the states of all lines below it.
//
// Each figure is printed with its target and "met" or "MISSED"; the program fails only when
// it cannot run. --smoke: 1,000 lines, 20 keystrokes, one run.

#include "gui/platform/ui/UiThread.h"
#include "gui/platform/ui/Wnd.h"
#include "gui/tools/rql/FastRQLRichEditCtrl.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kColorizeAllTargetMs = 200.0;
constexpr double kKeystrokeTargetMs = 16.0;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const char* figure, double value, double target)
{
    const bool met = value <= target;
    std::printf("  %-52s %9.2f ms  (target < %.0f ms)  %s\n", figure, value, target, met ? "met" : "MISSED");
}

std::wstring MakeText(std::size_t lines)
{
    std::wstring text;
    text.reserve(lines * 48);
    for (std::size_t i = 0; i < lines; ++i) {
        switch (i % 5) {
        case 0:
            text += L"SELECT [name], [size] FROM [files" + std::to_wstring(i) + L"]";
            break;
        case 1:
            text += L"WHERE [kind] = 'image' AND [owner] <> 'it''s' // note";
            break;
        case 2:
            text += L"/* a block comment";
            break;
        case 3:
            text += L"   that ends here */ ORDER BY [name]";
            break;
        default:
            text += L"UPDATE [t] SET [v] = 'x' WHERE [id] = " + std::to_wstring(i);
            break;
        }
        text += L'\n';
    }
    return text;
}

std::size_t TakeSize(int argc, char** argv, const char* prefix, std::size_t fallback)
{
    const std::size_t length = std::strlen(prefix);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, length) == 0)
            return static_cast<std::size_t>(std::strtoul(argv[i] + length, nullptr, 10));
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bool smoke = false;
    for (int i = 1; i < argc; ++i)
        smoke = smoke || std::strcmp(argv[i], "--smoke") == 0;
    const std::size_t lines = TakeSize(argc, argv, "--lines=", smoke ? 1000 : 10000);
    const std::size_t keys = TakeSize(argc, argv, "--keys=", smoke ? 20 : 200);
    const std::size_t runs = std::max<std::size_t>(TakeSize(argc, argv, "--runs=", smoke ? 1 : 5), 1);
    QApplication app(argc, argv);
    kez::ui::InitializeUiThread();

    CWnd parent;
    CFastRQLRichEditCtrl rich;
    if (!parent.CreateEx(0, L"Parent", L"Parent", WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0) ||
        !rich.Create(nullptr, nullptr, WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL, RECT{0, 0, 800, 600},
                     &parent, 1)) {
        std::fprintf(stderr, "cannot make the control\n");
        return 1;
    }
    rich.SetEventMask(ENM_CHANGE | ENM_SCROLL);
    QApplication::processEvents();
    const std::wstring text = MakeText(lines);

    std::printf("RQL rich edit, %zu lines\n", lines);
    std::vector<double> colorizeAll;
    for (std::size_t run = 0; run < runs; ++run) {
        rich.SetWindowText(text.c_str());
        QApplication::processEvents();
        const Clock::time_point start = Clock::now();
        rich.ColorizeAll();
        colorizeAll.push_back(Ms(Clock::now() - start));
    }
    Report("ColorizeAll, visible lines coloured (median)", Median(colorizeAll), kColorizeAllTargetMs);

    // The caret in view in mid-text, in the normal part of a line.
    const int line = static_cast<int>(lines / 2) / 5 * 5 + 4;
    rich.SetSel(rich.LineIndex(line) + 6, rich.LineIndex(line) + 6);
    rich.LineScroll(line - rich.GetFirstVisibleLine() - 5);
    rich.ColorizeAll();
    QApplication::processEvents();
    const wchar_t kinds[] = {L'\'', L'[', L']', L'\'', L'/', L'*', L'*', L'/'};
    std::vector<double> keystrokes;
    keystrokes.reserve(keys);
    for (std::size_t i = 0; i < keys; ++i) {
        const wchar_t c = kinds[i % std::size(kinds)];
        const Clock::time_point start = Clock::now();
        rich.SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
        QApplication::processEvents();
        keystrokes.push_back(Ms(Clock::now() - start));
    }
    Report("keystroke that recolours (median)", Median(keystrokes), kKeystrokeTargetMs);
    Report("keystroke that recolours (worst)", *std::max_element(keystrokes.begin(), keystrokes.end()),
           kKeystrokeTargetMs);
    rich.DestroyWindow();
    parent.DestroyWindow();
    return 0;
}

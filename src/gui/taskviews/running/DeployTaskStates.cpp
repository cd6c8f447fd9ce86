#include "gui/taskviews/running/DeployTaskStates.h"

#include <array>

namespace {

constexpr const wchar_t* kUndefined = L"Undefined!";

// Index = state; null = no text of its own.
constexpr std::array<const wchar_t*, 40> kStateTexts = {
    L"Unknown!",
    L"Preparing",
    L"Copying",
    nullptr,
    L"Deleting",
    L"Idle",
    L"Synchronizing",
    L"Stopped",
    L"Paused by deploy agent",
    L"Standby",
    L"Checking objects to restore",
    L"Checking synchronization status",
    L"Verifying/deleting objects",
    L"Deleting folders/projects",
    L"Moving folders/projects",
    L"Renaming folders/projects",
    L"Deleting objects after copying",
    L"Creating folders/projects",
    L"Transfering addons of folders/projects",
    L"Renaming objects",
    L"Applying folder owners",
    L"Applying folder access rights",
    L"Initializing source folders",
    L"Initializing source files",
    L"Initializing destination folders",
    L"Initializing destination files",
    L"Searching source server",
    L"Searching destination server",
    L"Rebuilding original folder structure",
    L"Creating folder links",
    L"Transfering addons of files",
    L"Applying file owners",
    L"Applying file access rights",
    L"",
    L"Restarting",
    L"Trying to restore corrupt files",
    L"Synchronizing Tavik data",
    L"Applying source file creation dates",
    L"Applying source file modification dates",
    L"Applying source folder creation dates",
};

constexpr std::array<const wchar_t*, 6> kTypeTexts = {
    L"Unknown!", L"File based", L"Search based", nullptr, L"Realtime", L"Standby",
};

template <std::size_t N> const wchar_t* TextOf(const std::array<const wchar_t*, N>& texts, int value)
{
    if (value < 0 || static_cast<std::size_t>(value) >= N || !texts[static_cast<std::size_t>(value)])
        return kUndefined;
    return texts[static_cast<std::size_t>(value)];
}

// std::wstring's comparison is ordinal over wchar_t; the texts are ASCII, so it orders as
// UTF-16 code units do.
bool IsTextLess(const wchar_t* a, const wchar_t* b)
{
    return std::wstring_view(a) < std::wstring_view(b);
}

} // namespace

std::wstring& ADTexterAndLesserDataDeployTaskState::GetText(std::wstring& out, const int& state) const
{
    out = TextOf(kStateTexts, state);
    return out;
}

bool ADTexterAndLesserDataDeployTaskState::IsLess(const int& a, const int& b) const
{
    return IsTextLess(TextOf(kStateTexts, a), TextOf(kStateTexts, b));
}

std::wstring& ADTexterAndLesserDataDeployTaskType::GetText(std::wstring& out, const int& type) const
{
    out = TextOf(kTypeTexts, type);
    return out;
}

bool ADTexterAndLesserDataDeployTaskType::IsLess(const int& a, const int& b) const
{
    return IsTextLess(TextOf(kTypeTexts, a), TextOf(kTypeTexts, b));
}

namespace kez::taskviews {

bool IsDeployTaskStateWithoutProgress(int state)
{
    return state == 4 || state == 5 || state == 9;
}

std::wstring& FormatRunningTaskStatus(std::wstring& out, int state, int pauseReason, int type, bool markPause)
{
    if (type == 0) {
        out = pauseReason != 0 ? L"Paused (Very old Deploy Agent!)" : L"Running (Very old Deploy Agent!)";
        return out;
    }
    const bool paused = markPause && pauseReason != 0;
    out = paused ? L"Paused (" : L"";
    switch (state) {
    case 0:
        out += L"Initializing";
        break;
    case 1:
        out += L"Preparing";
        break;
    case 2:
        out += L"Copying";
        break;
    case 3:
        out += L"Unknown";
        break;
    case 4:
        out += type == 4 ? L"Deleting" : L"Preparing";
        break;
    case 9:
        out += type == 5 ? L"Standby" : L"Slave waiting (wrong state)";
        break;
    default:
        if (state < 0 || state > 39)
            out += L"Unknown";
        else
            out += TextOf(kStateTexts, state);
        break;
    }
    if (paused)
        out += L")";
    return out;
}

} // namespace kez::taskviews

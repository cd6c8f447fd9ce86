#pragma once

#include "gui/shell/seams/FeatureWindows.h"

#include <vector>

namespace kez::test {

// Feature windows that record what they are asked to open, and the chat frame's views a
// test gives them; installed while the object lives.
class FakeFeatureWindows : public kez::shell::IFeatureWindows
{
public:
    FakeFeatureWindows() { m_previous = kez::shell::SetFeatureWindows(this); }
    ~FakeFeatureWindows() override { kez::shell::SetFeatureWindows(m_previous); }
    FakeFeatureWindows(const FakeFeatureWindows&) = delete;
    FakeFeatureWindows& operator=(const FakeFeatureWindows&) = delete;

    bool IsAvailable(UINT) override { return available; }
    bool Display(const kez::shell::SFeatureWindowRequest& request) override
    {
        requests.push_back(request);
        return true;
    }
    CWnd* GetChatServersAndUsersView() override { return chatServersAndUsers; }
    CWnd* GetChatView() override { return chatView; }

    // The commands asked for, in order.
    std::vector<UINT> Commands() const
    {
        std::vector<UINT> commands;
        for (const auto& request : requests)
            commands.push_back(request.command);
        return commands;
    }

    bool available = true;
    std::vector<kez::shell::SFeatureWindowRequest> requests;
    CWnd* chatServersAndUsers = nullptr;
    CWnd* chatView = nullptr;

private:
    kez::shell::IFeatureWindows* m_previous = nullptr;
};

} // namespace kez::test

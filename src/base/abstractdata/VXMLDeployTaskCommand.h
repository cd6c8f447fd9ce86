#pragma once

// A deploy-task command as the scheduler keeps it in a task's Command column. Only the deploy
// mode and the validity flag are held so far; the sections of the command (servers, options,
// lists) join this class with the deploy-task wizard.

#include <cstdint>

class CVXMLDeployTaskCommand
{
public:
    // Other values may come from agents of another version; they are kept as read.
    enum EDeployMode : std::uint32_t
    {
        DeployModeFileBased = 0,
        DeployModeSearchBased = 1,
        DeployModeRealtime = 3,
    };

    CVXMLDeployTaskCommand() = default;

    EDeployMode GetEDeployMode() const { return m_eDeployMode; }
    void SetEDeployMode(EDeployMode mode) { m_eDeployMode = mode; }
    // Whether the last text read into the command was a deploy-task command.
    bool IsValid() const { return m_bValid; }
    void SetValid(bool valid) { m_bValid = valid; }

private:
    EDeployMode m_eDeployMode = DeployModeFileBased;
    bool m_bValid = false;
};

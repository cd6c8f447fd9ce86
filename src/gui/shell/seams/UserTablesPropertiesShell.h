#pragma once

#include "base/abstractdata/UserTablesPropertiesDisplay.h"

#include <functional>

namespace kez::shell {

// The property sheets the user tables open. The main frame's properties dispatcher and the
// deploy-task sheet hand in their handlers when they exist; until then the user is told
// that the sheet is not available.
class CUserTablesPropertiesShell : public KezAD::IUserTablesPropertiesDisplay
{
public:
    using PropertiesHandler = std::function<void(CWnd* parent, unsigned short serverId, const CUUID& uuid,
                                                 std::uint16_t type, std::uint64_t size, const std::wstring& name)>;
    using DeployTaskHandler = std::function<void(CWnd* parent, const CKezDbServerBase& server, const CUUID& task)>;

    void SetPropertiesHandler(PropertiesHandler handler) { m_properties = std::move(handler); }
    void SetDeployTaskHandler(DeployTaskHandler handler) { m_deployTask = std::move(handler); }

    void ShowProperties(CWnd* parent, unsigned short serverId, const CUUID& uuid, std::uint16_t type,
                        std::uint64_t size, const std::wstring& name) override;
    void DisplayDeployTask(CWnd* parent, const CKezDbServerBase& server, const CUUID& task) override;

private:
    PropertiesHandler m_properties;
    DeployTaskHandler m_deployTask;
};

} // namespace kez::shell

#pragma once

#include "base/platform/dbcommon/DBVersion.h"

#include <optional>
#include <string>

// The version tag of a file's content: the application that wrote it and its version, the
// client library's version, the system it ran on and its version, and an extra text. Every
// text may be missing, and its accessor then answers null; texts are UTF-8.
class CVersionTag
{
public:
    CVersionTag() = default;
    CVersionTag(std::optional<std::string> appName, const DBVERSION& appVersion, const DBVERSION& dbiVersion,
                std::optional<std::string> sysName, const DBVERSION& sysVersion, std::optional<std::string> extra);

    const char* GetAppName() const noexcept { return m_appName ? m_appName->c_str() : nullptr; }
    const DBVERSION& GetAppVersion() const noexcept { return m_appVersion; }
    const DBVERSION& GetDbiVersion() const noexcept { return m_dbiVersion; }
    const char* GetSysName() const noexcept { return m_sysName ? m_sysName->c_str() : nullptr; }
    const DBVERSION& GetSysVersion() const noexcept { return m_sysVersion; }
    const char* GetExtra() const noexcept { return m_extra ? m_extra->c_str() : nullptr; }

    // No text and only empty versions: the file carries no version tag.
    bool IsEmpty() const noexcept;

    bool operator==(const CVersionTag& other) const = default;

private:
    std::optional<std::string> m_appName;
    DBVERSION m_appVersion;
    DBVERSION m_dbiVersion;
    std::optional<std::string> m_sysName;
    DBVERSION m_sysVersion;
    std::optional<std::string> m_extra;
};

/*
 * Builds the version tag and tells whether it is empty.
 */
#include "base/platform/kezdbi/VersionTag.h"

#include <utility>

CVersionTag::CVersionTag(std::optional<std::string> appName, const DBVERSION& appVersion, const DBVERSION& dbiVersion,
                         std::optional<std::string> sysName, const DBVERSION& sysVersion,
                         std::optional<std::string> extra)
    : m_appName(std::move(appName)), m_appVersion(appVersion), m_dbiVersion(dbiVersion), m_sysName(std::move(sysName)),
      m_sysVersion(sysVersion), m_extra(std::move(extra))
{
}

bool CVersionTag::IsEmpty() const noexcept
{
    // Presence counts, not length: a text that is present but has no characters still makes the
    // tag non-empty.
    return !m_appName && !m_sysName && !m_extra && m_appVersion.IsEmpty() && m_dbiVersion.IsEmpty() &&
           m_sysVersion.IsEmpty();
}

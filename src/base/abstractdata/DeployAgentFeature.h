#pragma once

// Which protocol features a deploy agent of a given version may be asked for. Each
// feature id has the first agent version that understands it; callers may add an upper
// bound of their own through SDeployAgentFeatureCheck.

#include "base/platform/dbcommon/DBVersion.h"

#include <cstdint>

struct SDeployAgentFeatureCheck
{
    enum EResult : std::uint32_t
    {
        eSupported = 1,
        eAgentOlderThanMinimum = 2,
        eAgentNewerThanMaximum = 3,
        eFeatureUnknown = 4,
    };

    // Filled in by the check from the feature table.
    DBVERSION m_versionMin;
    // The empty version means no upper bound.
    DBVERSION m_versionMax;
    // Left as the caller set it when the feature is supported.
    std::uint32_t m_uiResult = eSupported;
};

// The highest feature id the table knows.
inline constexpr unsigned kDeployAgentFeatureLast = 15;

// Whether agentVersion lies within the feature's version range; check (when given)
// receives the minimum and, unless supported, the reason.
bool IsDeployAgentFeatureSupported(const DBVERSION& agentVersion, const unsigned& featureId,
                                   SDeployAgentFeatureCheck* check = nullptr);

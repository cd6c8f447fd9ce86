#include "base/abstractdata/DeployAgentFeature.h"

#include <array>

namespace {

const DBVERSION& GetMinimumVersion(unsigned featureId)
{
    static const std::array<DBVERSION, kDeployAgentFeatureLast + 1> s_minimum = {
        DBVERSION(1, 0, 1, 0, false),     // 0
        DBVERSION(1, 1, 0, 0, false),     // 1
        DBVERSION(1, 3, 0, 0, false),     // 2
        DBVERSION(1, 3, 0, 0, false),     // 3
        DBVERSION(1, 3, 1, 0, false),     // 4
        DBVERSION(1, 3, 1, 0, false),     // 5
        DBVERSION(1, 3, 1, 0, false),     // 6
        DBVERSION(1, 3, 1, 0, false),     // 7
        DBVERSION(1, 3, 1, 0, false),     // 8
        DBVERSION(1, 4, 0, 0, false),     // 9
        DBVERSION(1, 4, 0, 0, false),     // 10
        DBVERSION(1, 4, 1, 0, false),     // 11
        DBVERSION(1, 4, 1, 30352, false), // 12
        DBVERSION(1, 4, 1, 0, false),     // 13
        DBVERSION(2, 2, 0, 0, false),     // 14
        DBVERSION(2, 3, 0, 0, false),     // 15
    };
    return s_minimum[featureId];
}

} // namespace

bool IsDeployAgentFeatureSupported(const DBVERSION& agentVersion, const unsigned& featureId,
                                   SDeployAgentFeatureCheck* check)
{
    SDeployAgentFeatureCheck local;
    SDeployAgentFeatureCheck& result = check != nullptr ? *check : local;
    if (featureId > kDeployAgentFeatureLast) {
        result.m_uiResult = SDeployAgentFeatureCheck::eFeatureUnknown;
        return false;
    }
    result.m_versionMin = GetMinimumVersion(featureId);
    if (agentVersion < result.m_versionMin) {
        result.m_uiResult = SDeployAgentFeatureCheck::eAgentOlderThanMinimum;
        return false;
    }
    if (result.m_versionMax != DBVERSION() && agentVersion > result.m_versionMax) {
        result.m_uiResult = SDeployAgentFeatureCheck::eAgentNewerThanMaximum;
        return false;
    }
    return true;
}

#include "base/utilities/ProgramConstants.h"

#include "base/platform/singles/SystemNames.h"

#include <mutex>

namespace kez::utils {

const CUUID& GetDeployTaskApplicationId()
{
    static const CUUID id(kszDeployTaskApplicationId);
    return id;
}

const CUUID& GetTavikCleanupApplicationId()
{
    static const CUUID id(kszTavikCleanupApplicationId);
    return id;
}

const CUUID& GetShutdownTaskApplicationId()
{
    static const CUUID id(kszShutdownTaskApplicationId);
    return id;
}

} // namespace kez::utils

namespace {

std::mutex g_namesMutex;

// Fills text while it is empty; a name that cannot be read leaves it empty, so a later
// call tries again.
const std::wstring& FillOnce(std::wstring& text, std::wstring (*read)())
{
    std::lock_guard<std::mutex> guard(g_namesMutex);
    if (text.empty())
        text = read();
    return text;
}

std::wstring g_strLocalComputerName;
std::wstring g_strLocalUserName;
std::wstring g_strLocalComputerNameStd;

} // namespace

const std::wstring& GetLocalComputerName()
{
    return FillOnce(g_strLocalComputerName, &KezSingles::GetLocalComputerName);
}

const std::wstring& GetLocalUserName()
{
    return FillOnce(g_strLocalUserName, &KezSingles::GetLogonUserName);
}

const std::wstring& GetLocalComputerNameStd()
{
    return FillOnce(g_strLocalComputerNameStd, &KezSingles::GetLocalComputerName);
}

#include "utilities/EventsLog.h"

#include "utilities/EventsLogSettings.h"
#include "utilities/PathFunctions.h"

CEventsLog::CEventsLog(const IEventsLogSettings& settings) : m_settings(settings) {}

bool CEventsLog::SetUp()
{
    std::wstring folder = m_settings.GetLogDir();
    if (folder.empty()) {
        m_logger.SetFileName(kNoFolder);
        return false;
    }
    if (folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    if (!kez::utils::EnsureDirectoryExists(folder, false)) {
        m_logger.SetFileName(kFolderNotCreated);
        return false;
    }
    std::wstring file = m_settings.GetLogFile();
    if (file.empty())
        file = kDefaultLogFile;
    m_logger.SetFileName(folder + file);
    if (!m_logger.Open(std::wstring())) {
        m_logger.SetFileName(kFileNotOpened);
        return false;
    }
    return true;
}

bool CEventsLog::WriteRow(const std::string& rowText)
{
    if (!m_settings.IsWriteLogOn())
        return true;
    if (m_logger.GetFileName().empty() && !SetUp())
        return false;
    return m_logger.Write(rowText, false, false, false, "\t");
}

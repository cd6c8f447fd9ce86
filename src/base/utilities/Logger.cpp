#include "base/utilities/Logger.h"

#include "base/platform/win/Locale.h"
#include "base/utilities/TextConversion.h"
#include "base/utilities/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr wchar_t kDefaultFileName[] = L"Log.xls";

// "YYYY-MM-DD hh:mm:ss:mmm" in local time, empty when the time cannot be read or converted.
std::string TimeStamp()
{
    __timeb64 now{};
    if (_ftime64_s(&now) != 0)
        return {};
    struct tm local = {};
    if (_localtime64_s(&local, &now.time) != 0)
        return {};
    char text[256] = {};
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return {};
    char milliseconds[16] = {};
    std::snprintf(milliseconds, sizeof milliseconds, ":%03lu", static_cast<unsigned long>(now.millitm));
    return std::string(text) + milliseconds;
}

} // namespace

CLogger::CLogger(const std::wstring& fileName) : m_strFileName(fileName) {}

CLogger::~CLogger()
{
    Close();
}

void CLogger::SetFileName(const std::wstring& fileName)
{
    if (fileName == m_strFileName)
        return;
    m_strFileName = fileName;
    Close();
}

bool CLogger::Open(const std::wstring& fileName)
{
    if (!fileName.empty() && fileName != m_strFileName) {
        m_strFileName = fileName;
        Close();
    } else if (fileName.empty() && m_strFileName.empty()) {
        m_strFileName = kDefaultFileName;
        Close();
    }
    if (IsOpen())
        return true;

    // O_APPEND makes every write land at the end, also while other processes append.
    const std::string path = kez::utils::WideToUtf8(m_strFileName);
    m_fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    m_bFailed = m_fd < 0;
    return IsOpen();
}

void CLogger::Close()
{
    if (!IsOpen())
        return;
    // Every line went out in its own write, so there is nothing buffered to flush.
    if (::close(m_fd) != 0)
        m_bFailed = true;
    m_fd = -1;
}

bool CLogger::Write(const std::string& text, bool reopen, bool flush, bool timeStamp, const std::string& separator)
{
    if (reopen)
        Open(m_strFileName);
    if (!IsOpen())
        return false;

    std::string line;
    if (timeStamp) {
        line = TimeStamp();
        if (!line.empty())
            line += separator;
    }
    line += text;
    line += "\r\n";
    if (!kez::utils::WriteAll(m_fd, line)) {
        m_bFailed = true;
        return false;
    }
    // flush needs nothing more: the line is with the system already.
    return true;
}

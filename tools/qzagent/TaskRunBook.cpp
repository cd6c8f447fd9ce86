#include "TaskRunBook.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kez::qzagent {

CTaskRunBook::CTaskRunBook(std::filesystem::path file) : m_file(std::move(file)) {}

bool CTaskRunBook::Load(std::string& problem)
{
    std::lock_guard lock(m_mutex);
    m_runs.clear();
    if (m_file.empty())
        return true;
    std::error_code error;
    if (!std::filesystem::exists(m_file, error))
        return true;
    if (std::filesystem::file_size(m_file, error) > kMaxFileBytes) {
        problem = "the task runs file \"" + m_file.string() + "\" is too long";
        return false;
    }
    std::ifstream stream(m_file);
    if (!stream) {
        problem = "the task runs file \"" + m_file.string() + "\" cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(stream, line) && m_runs.size() < kMaxTasks) {
        std::istringstream words(line);
        std::string uuid;
        std::string state;
        STaskRun run;
        std::string rest;
        if (!(words >> uuid >> run.due >> state) || (words >> rest) || (state != "started" && state != "ended"))
            continue;
        const CUUID task(uuid.c_str());
        if (task.IsNull() || task.ToString() != uuid)
            continue;
        run.ended = state == "ended";
        m_runs[task] = run;
    }
    return true;
}

std::optional<STaskRun> CTaskRunBook::Find(const CUUID& task) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_runs.find(task);
    if (found == m_runs.end())
        return std::nullopt;
    return found->second;
}

std::size_t CTaskRunBook::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_runs.size();
}

bool CTaskRunBook::Record(const CUUID& task, const STaskRun& run, std::string& problem)
{
    std::lock_guard lock(m_mutex);
    if (m_runs.size() >= kMaxTasks && m_runs.count(task) == 0)
        m_runs.erase(m_runs.begin());
    m_runs[task] = run;
    return Save(problem);
}

bool CTaskRunBook::Save(std::string& problem) const
{
    if (m_file.empty())
        return true;
    std::string text;
    for (const auto& [task, run] : m_runs)
        text += task.ToString() + " " + std::to_string(run.due) + (run.ended ? " ended\n" : " started\n");
    const std::string temporary = m_file.string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    written = written && ::fsync(fd) == 0;
    if (fd >= 0)
        written = ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), m_file.c_str()) != 0) {
        problem = "the task runs file \"" + m_file.string() + "\" cannot be written: " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace kez::qzagent

#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kez::qzserver {

// A random password of letters and digits, drawn from the kernel's random source.
std::string MakeRandomPassword(std::size_t length = 20);

// A new file for generated passwords: created exclusively (an existing file or a link in its
// place is refused) with mode 0600, holding one "user: password" line each.
class NewPasswordFile
{
public:
    explicit NewPasswordFile(std::string path) : m_path(std::move(path)) {}
    ~NewPasswordFile();
    NewPasswordFile(const NewPasswordFile&) = delete;
    NewPasswordFile& operator=(const NewPasswordFile&) = delete;

    // Creates the file and writes the lines to disk; false with a message when that fails (a
    // file made by this call is removed again).
    bool Write(const std::vector<std::pair<std::string, std::string>>& lines, std::string& message);
    // Removes the file written by Write, for a run that came to nothing.
    void Remove();
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_written = false;
};

} // namespace kez::qzserver

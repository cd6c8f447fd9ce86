/*
 * Turns log rows into escaped single lines and appends them through m_logger. The logger's file
 * name doubles as the state: empty means that no set-up was tried, otherwise it holds the path or
 * a failure code. WriteFields and WriteRow differ in how they treat tabs, and both end in
 * WriteLine, which checks the option before it sets up the file.
 */
#include "base/utilities/EventsLog.h"

#include "base/utilities/EventsLogSettings.h"
#include "base/utilities/PathFunctions.h"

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

namespace {

void AppendEscaped(std::string& out, std::string_view text, bool keepTabs)
{
    for (const char c : text) {
        switch (c) {
        // Doubled so the escapes stay unambiguous: a real tab becomes \t, while a backslash
        // followed by the letter t becomes \\t.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += keepTabs ? "\t" : "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

std::string CEventsLog::EscapeField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text, false);
    return out;
}

bool CEventsLog::WriteFields(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Added outside the escaping, so the only raw tabs in the line are separators; three
        // fields always give two of them.
        if (i > 0)
            line += '\t';
        AppendEscaped(line, fields[i], false);
    }
    return WriteLine(line);
}

bool CEventsLog::WriteRow(const std::string& rowText)
{
    std::string line;
    line.reserve(rowText.size());
    AppendEscaped(line, rowText, true);
    return WriteLine(line);
}

bool CEventsLog::WriteLine(const std::string& line)
{
    if (!m_settings.IsWriteLogOn())
        return true;
    // A failure code is a name too, so a failed set-up is not tried again; while the option is off
    // the name stays empty and set-up is merely postponed.
    if (m_logger.GetFileName().empty() && !SetUp())
        return false;
    return m_logger.Write(line, /*reopen=*/false, /*flush=*/false, /*timeStamp=*/false, "\t");
}

/*
 * Turns the archive library's debug output and file errors into log rows for the main frame. Both
 * end in LogText, which picks the row's level from words in the text and adds session and version
 * details when a database is attached. File errors go through OnDebugInfo too, with debug output
 * switched on for that one call. Apart from logging, OnFileError decides whether the library is
 * asked to retry.
 */
#include "base/archives/VDBArchiveForQZM.h"

#include "base/abstractdata/RowLog.h"
#include "base/platform/dbcommon/TimeVQZA.h"
#include "base/platform/kezarchive/VArchiveDB.h"
#include "base/platform/win/Kernel.h"
#include "base/servers/ServerConnectionShell.h"
#include "base/utilities/TextConversion.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

using kez::utils::FromUtf8;

namespace {

constexpr unsigned int kLevelInfo = 2;
constexpr unsigned int kLevelWarning = 4;
constexpr unsigned int kLevelError = 8;

constexpr std::uint32_t kFlagsWriting = CVDBArchive::eNotifyWriting;

std::string Lowered(std::string text)
{
    // Only A to Z are changed, so the other bytes of UTF-8 text stay intact whatever the locale.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// printf-style formatting into 8-bit text; false on a formatting error.
bool FormatText(const char* format, va_list args, std::string& out)
{
    // Measuring uses up an argument list, so it runs on a copy and args stays fresh for the second
    // pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return false;
    // One extra byte holds the terminating zero: "abc" has length 3, needs a buffer of 4, and 3
    // characters are kept.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    if (std::vsnprintf(buffer.data(), buffer.size(), format, args) < 0)
        return false;
    out.assign(buffer.data(), static_cast<std::size_t>(length));
    return true;
}

} // namespace

CVDBArchiveForQZM::CVDBArchiveForQZM() : CVDBArchive(nullptr) {}

CVDBArchiveForQZM::~CVDBArchiveForQZM() = default;

unsigned int CVDBArchiveForQZM::LevelOfText(const std::string& text)
{
    const std::string lowered = Lowered(text);
    // Errors are tested before warnings, so "Warning: read failed" gets level 8 and not 4.
    if (lowered.find("error") != std::string::npos || lowered.find("failed") != std::string::npos)
        return kLevelError;
    if (lowered.find("warning") != std::string::npos)
        return kLevelWarning;
    return kLevelInfo;
}

void CVDBArchiveForQZM::OnDebugInfo(const char* format, ...)
{
    if (!m_bDebugOutput || format == nullptr)
        return;
    std::string text;
    va_list args;
    va_start(args, format);
    const bool formatted = FormatText(format, args, text);
    va_end(args);
    if (!formatted || text.empty())
        return;
    LogText(text);
}

std::uint32_t CVDBArchiveForQZM::OnFileError(CAFileNameBase* entry, std::uint32_t flags)
{
    if (entry == nullptr)
        return 0;
    // A null UUID makes the entry an error, any other a warning; LevelOfText later finds that word
    // in the text.
    std::string text = entry->GetValidatedUuid().IsNull() ? "error: " : "warning: ";
    text += flags == kFlagsWriting ? "writing " : "reading ";
    text += entry->Name();

    // The entry's name is logged as it stands, never read as a format.
    const bool wasOn = m_bDebugOutput;
    // OnDebugInfo drops everything while the switch is off, so it is turned on to log file errors
    // regardless and then restored.
    m_bDebugOutput = true;
    OnDebugInfo("%s", text.c_str());
    m_bDebugOutput = wasOn;

    const CVDBArchive* archive = entry->GetArchive();
    // A retry is asked for only when writing failed and the archive's last error is eErrRetry.
    // Read errors return 0.
    if (flags == kFlagsWriting && archive != nullptr && archive->GetLastError() == eErrRetry)
        return eNotifyRetry;
    return 0;
}

void CVDBArchiveForQZM::LogText(const std::string& text) const
{
    const std::wstring name = FromUtf8(GetName());
    // Without a database the row is still sent, with session 0 and no versions set.
    const CVArchiveDB* db = DB();
    const unsigned int session = db != nullptr ? static_cast<unsigned int>(db->GetSessionID()) : 0;
    auto* row = new CRowLog(FromUtf8(text), CTimeVQZA(0), GetCurrentThreadId(), LevelOfText(text), name, session, name);
    if (db != nullptr) {
        row->SetServerVersion(db->GetServerVersion());
        row->SetClientVersion(db->GetClientVersion());
    }
    KezServers::SendLogRowToMainFrame(row);
}

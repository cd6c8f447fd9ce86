#pragma once

// The console's archive object: the base of the job handle of an open archive and of the
// action log's archive adapter. It turns the library's debug texts and file errors into rows
// of the application's events log; every other callback keeps the library's behaviour.

#include "base/platform/kezarchive/VDBArchive.h"

#include <cstdint>
#include <string>

class CRowLog;

class CVDBArchiveForQZM : public CVDBArchive
{
public:
    CVDBArchiveForQZM();
    ~CVDBArchiveForQZM() override;

    // Logs "error: " or "warning: ", "writing " or "reading " and the entry's name; answers
    // the retry bit only for a write that failed with the library's retry error.
    std::uint32_t OnFileError(CAFileNameBase* entry, std::uint32_t flags) override;
    // Logs the formatted text while debug output is on; nothing otherwise.
    __attribute__((format(printf, 2, 3))) void OnDebugInfo(const char* format, ...) override;

    bool IsDebugOutput() const noexcept { return m_bDebugOutput; }

    // The level of a log text: Error (8) for "error" or "failed", Warning (4) for "warning",
    // else Info (2), whatever the case of the letters.
    static unsigned int LevelOfText(const std::string& text);

private:
    // Hands one text to the events log as a row of this archive.
    void LogText(const std::string& text) const;

    bool m_bDebugOutput = false;
};

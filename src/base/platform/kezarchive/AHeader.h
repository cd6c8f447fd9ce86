#pragma once

// The archive's fixed header: its size and where each table starts in the file.

#include "base/platform/kezarchive/AHeaderExt.h"
#include "base/platform/kezarchive/KzaFile.h"

#include <cstdint>

class CAHeader
{
public:
    CAHeader() = default;
    CAHeader(const kez::kza::FileSummary& summary, const CAHeaderExt& extended);

    std::uint32_t GetHeaderSize() const noexcept { return m_summary.headerSize; }
    std::uint32_t GetFormatVersion() const noexcept { return m_summary.formatVersion; }
    // Positions of the first segment of each table; 0 means the table is absent.
    std::uint64_t GetCommentPos() const noexcept { return m_summary.commentPos; }
    std::uint64_t GetFirstFilePos() const noexcept { return m_summary.firstFilePos; }
    std::uint64_t GetFirstKeywordPos() const noexcept { return m_summary.firstKeywordPos; }
    std::uint64_t GetFirstPathPos() const noexcept { return m_summary.firstPathPos; }
    std::uint64_t GetFirstUserPos() const noexcept { return m_summary.firstUserPos; }
    std::uint64_t GetFirstFreePos() const noexcept { return m_summary.firstFreePos; }
    std::uint64_t GetFirstAddonPos() const noexcept { return m_summary.firstAddonPos; }
    std::uint64_t GetExtHeaderPos() const noexcept { return m_summary.extHeaderPos; }
    std::uint64_t GetQuickinfoPos() const noexcept { return m_summary.quickInfoPos; }
    // A copy of the extended header, detached from the archive.
    CAHeaderExt GetExtendedHeader() const { return m_extended.Detached(); }

    const kez::kza::FileSummary& GetSummary() const noexcept { return m_summary; }

private:
    kez::kza::FileSummary m_summary;
    CAHeaderExt m_extended;
};

#pragma once

// The choice of the date dialog that the creation-date worker keeps: which date to set and
// how each object gets it. The dialog writes it once per start and reads it while it
// computes the dates of the prepared rows.

#include <cstdint>
#include <string>

struct SCreateDateSettings
{
    enum EDateKind : std::int32_t
    {
        eDateKindNone = -1,
        eDateKindCreated = 0,
        eDateKindModified = 1,
    };
    // Which history entry supplies the date.
    enum EHistorySelection : std::int32_t
    {
        eHistoryAuto = 0, // the first entry for the creation date, the last for the modification date
        eHistoryOldest = 1,
        eHistoryNewest = 2,
        eHistoryBeforeOldest = 3,
        eHistoryAfterOldest = 4,
        eHistoryBeforeNewest = 5,
        eHistoryAfterNewest = 6,
    };
    // Which history entries qualify.
    enum EEntryKind : std::int32_t
    {
        eEntryAny = 0,
        eEntryCreate = 1,
        eEntryImport = 2,
        eEntryExternalCopy = 3,
        eEntryDataChange = 4,
    };

    // Seconds since 1970-01-01 UTC; 0: each object's date comes from its history.
    std::int64_t date = 0;
    std::int32_t dateKind = eDateKindNone;
    std::int32_t historySelection = eHistoryAuto;
    std::int32_t entryKind = eEntryAny;
    // What a qualifying entry's extra information must match ("*" any run); empty matches all.
    std::wstring extraInfoPattern;

    bool operator==(const SCreateDateSettings&) const = default;
};

// A journal entry's "Data" text comes from the server's journal table: every text must render
// without a crash, the same way each time, both alone and in the journal row, and the row's
// record must carry what the row shows.
#include "JournalPayloadFuzz.h"

#include "base/journal/JournalEntryTexts.h"
#include "base/journal/JournalRow.h"

#include <cstddef>
#include <cstdint>
#include <string>

using kez::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string utf8 = kez::fuzz::RowText(data, size);
    const std::wstring text = kez::utils::FromUtf8(utf8);
    std::wstring display = L"stale";
    const bool payload = NVXMLStringTranslator::Translate(text, display);
    Check(payload == (text.find(L"KEZApplication") != std::wstring::npos));
    Check(payload || display.empty());
    std::wstring again;
    Check(NVXMLStringTranslator::Translate(text, again) == payload && again == display);

    SVSysJournalData record;
    record.Data = utf8;
    CJournalRow row(1, nullptr, record);
    Check(row.GetData() != nullptr && *row.GetData() == kez::utils::NarrowToWide(utf8));
    Check(row.TranslateData() == payload);
    Check(row.GetData() != nullptr && *row.GetData() == (payload ? display : kez::utils::NarrowToWide(utf8)));
    SVSysJournalData out;
    row.GetAsVSysJournalData(out);
    Check(out.Data == kez::utils::ToUtf8(*row.GetData()));
    return 0;
}

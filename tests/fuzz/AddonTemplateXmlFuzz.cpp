// Template XML and add-on documents come from server rows, from clients of a server and from
// servers: every byte sequence must be refused with a code or read, never crash. What is read
// must survive being written and read again unchanged, in both layouts. Each input is read as
// both kinds of document.
#include "base/platform/dbcommon/VQZAddonXML.h"
#include "base/platform/dbcommon/VQZAddonsXML.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {
using NVQZAddons::eErrorSuccess;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckAddons(const std::string& text)
{
    const std::set<CVQZAddon> before = {
        CVQZAddon(CUUID("A0000000-0000-4000-8000000000000001"), CUUID("A0000000-0000-4000-8000000000000002"))};
    std::set<CVQZAddon> read = before;
    if (CVQZAddonsXML::GetAddons(read, text) != eErrorSuccess) {
        Check(read == before);
        return;
    }
    for (const bool readable : {false, true}) {
        std::string xml;
        Check(CVQZAddonsXML::GetAddonsXML(read, xml, readable) == eErrorSuccess);
        std::set<CVQZAddon> again;
        Check(CVQZAddonsXML::GetAddons(again, xml) == eErrorSuccess);
        Check(again == read);
        std::string rewritten;
        Check(CVQZAddonsXML::GetAddonsXML(again, rewritten, readable) == eErrorSuccess && rewritten == xml);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckAddons(text);

    CVQZTemplate read;
    if (CVQZAddonXML::GetTemplate(read, text, true, false, nullptr) != eErrorSuccess) {
        // A refused document leaves the target as it was, whatever the flags.
        CVQZTemplate untouched(CUUID("A0000000-0000-4000-8000000000000001"));
        const CVQZTemplate before = untouched;
        CVQZAddonXML::GetTemplate(untouched, text, false, false, &before);
        Check(untouched == before);
        return 0;
    }

    for (const bool readable : {false, true}) {
        std::string xml;
        Check(CVQZAddonXML::GetTemplateXML(read, xml, readable) == eErrorSuccess);
        CVQZTemplate again;
        Check(CVQZAddonXML::GetTemplate(again, xml, true, false, nullptr) == eErrorSuccess);
        Check(again == read);
        std::string rewritten;
        Check(CVQZAddonXML::GetTemplateXML(again, rewritten, readable) == eErrorSuccess && rewritten == xml);
    }

    // The caches' reading keeps the row's values and takes the same entries.
    CVQZTemplate row(CUUID("A0000000-0000-4000-8000000000000001"));
    Check(CVQZAddonXML::GetTemplate(row, text, false, false, &read) == eErrorSuccess);
    Check(row.GetID() == CUUID("A0000000-0000-4000-8000000000000001"));
    Check(row.SizeOfSubEntries() == read.SizeOfSubEntries());
    return 0;
}

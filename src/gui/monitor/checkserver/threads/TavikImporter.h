#pragma once

// The Tavik importer as the server check and its repair use it: an importer built with five
// callbacks and a context, initialised from settings, that checks the integrity of a server's
// Tavik tables or cleans them up. No importer library is linked yet: importers come from a
// factory that the start-up installs; until then there is none and the Tavik phase and the
// Tavik cleanup find nothing to do.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TalmoQZImporterWrapper {

struct SImporterSettingsNative
{
    explicit SImporterSettingsNative(std::wstring applicationText) : strApplication(std::move(applicationText)) {}

    std::wstring strApplication;
    // The checks and the cleanup set it to 4.
    std::int32_t iIntegrityLevel = 0;
    // Holds the data store's password when there is one: hand it on, never log or show it.
    std::wstring strConnection;
};

class IImporter
{
public:
    struct SProgressData
    {
        std::wstring strText;
        std::int64_t iTotal = 0;
        std::int64_t iCurrent = 0;
    };

    // Each callback gets the context the importer was built with; any of them may be null.
    struct SCallbacks
    {
        void (*pfnLog)(const std::wstring& text, void* context) = nullptr;
        void (*pfnStatus)(const std::wstring& text, void* context) = nullptr;
        void (*pfnCount)(std::int64_t count, void* context) = nullptr;
        void (*pfnTableInfo)(const std::wstring& table, void* context) = nullptr;
        void (*pfnProgress)(int kind, const SProgressData& progress, void* context) = nullptr;
    };

    using Rows = std::vector<std::vector<std::wstring>>;

    virtual ~IImporter() = default;
    virtual bool Init(const SImporterSettingsNative& settings, bool checkOnly) = 0;
    // The errors found: a header row of column names first, then one row per error; empty
    // when there are none.
    virtual Rows CheckTavikDataIntegrity() = 0;
    virtual bool StartIntegrityCleanup() = 0;
};

// Makes importers; installed at start-up.
class IImporterFactory
{
public:
    virtual ~IImporterFactory() = default;
    // Null when no importer can be made.
    virtual std::unique_ptr<IImporter> Create(const IImporter::SCallbacks& callbacks, void* context) = 0;
};

// Null restores the default (no importer); returns the one replaced. Not owned.
IImporterFactory* SetImporterFactory(IImporterFactory* factory);
// Null without an installed factory or when it makes none.
std::unique_ptr<IImporter> CreateImporter(const IImporter::SCallbacks& callbacks, void* context);

} // namespace TalmoQZImporterWrapper

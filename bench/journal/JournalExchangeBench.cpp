// The journal export of N entries (100,000 by default, --entries=N or KEZ_BENCH_JOURNAL_ENTRIES)
// through CJournalExchangeFile::Save, against a plain pugixml writer of the same records into
// the same layout (one document, printed and written to the file). The export checks every
// record and replaces the file safely on top; target at most 1.5x. The import is timed too.

#include "support/BenchOptions.h"

#include "base/journal/JournalExchangeFile.h"
#include "base/utilities/TextConversion.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Times three benchmarks over one shared set of records and one temporary folder. Each iteration
// measures itself with a steady clock and hands the seconds to the library as manual time. The run
// order matters, since the import reads the file that the exchange export leaves in the folder.
// The reporter prints the usual table and also keeps the time per iteration of each benchmark,
// from which main prints the ratio of the two exports.
std::size_t g_entries = 100000;
int g_iterations = 5;

// Built once, on the first call, with the g_entries of that moment. The options must therefore be
// read before anything calls this; a later change of g_entries has no effect on the records.
const std::vector<SVSysJournalData>& Records()
{
    static const std::vector<SVSysJournalData> s_records = [] {
        std::vector<SVSysJournalData> records(g_entries);
        const CUUID application("0B0D1C43-9A7E-4C1A-8E6B5A2F3C4D5E6F");
        const CUUID system("A88B81C4-F368-49F8-8237C576EF79629D");
        for (std::size_t i = 0; i < records.size(); ++i) {
            // The dates are one second apart, so record 5 is five seconds after record 0.
            records[i].Date = ACE_Time_Value(static_cast<time_t>(1'767'225'600 + i), 0);
            records[i].ApplicationID = application;
            records[i].SystemID = system;
            // The levels run from 0 to 6 and start again: record 6 has level 6, record 7 has level
            // 0.
            records[i].AlertLevel = static_cast<std::int16_t>(i % 7);
            // The text holds markup and an ampersand that is already escaped, so a writer has to
            // escape both again for the text to be read back unchanged.
            records[i].Data = "<KEZJournal><Message>Copied file " + std::to_string(i) +
                              " to the archive &amp; checked it</Message></KEZJournal>";
        }
        return records;
    }();
    return s_records;
}

const std::filesystem::path& Folder()
{
    static const std::filesystem::path s_folder = [] {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // same string then holds the real name.
        std::string folder = (std::filesystem::temp_directory_path() / "kez-bench-journal-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr)
            std::abort();
        return std::filesystem::path(folder);
    }();
    return s_folder;
}

void AppendText(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

void BM_ExportPlain(benchmark::State& state)
{
    const std::string path = (Folder() / "plain.xml").string();
    for (auto _ : state) {
        // The clock covers building, printing and writing the document. It is read again before
        // the document goes out of scope, so freeing the tree is not counted.
        const auto start = std::chrono::steady_clock::now();
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("NKEZXML");
        root.append_attribute("version") = "1";
        pugi::xml_node application = root.append_child("KEZApplication");
        application.append_attribute("main") = "KezDb";
        application.append_attribute("func") = "KezDbJournalBackup";
        application.append_attribute("version") = "1";
        pugi::xml_node header = application.append_child("ApplicationData");
        header.append_attribute("info") = "1";
        AppendText(header, "Server", "alpha");
        AppendText(header, "NamingService", "ns");
        AppendText(header, "Amount", std::to_string(Records().size()));
        for (const SVSysJournalData& record : Records()) {
            pugi::xml_node element = application.append_child("ApplicationData");
            element.append_attribute("info") = "2";
            element.append_attribute("version") = "1";
            AppendText(element, "Date", std::to_string(static_cast<long long>(record.Date.sec())));
            AppendText(element, "ApplicationID", record.ApplicationID.ToString());
            AppendText(element, "SystemID", record.SystemID.ToString());
            AppendText(element, "AlertLevel", std::to_string(record.AlertLevel));
            AppendText(element, "Data", record.Data);
        }
        if (!document.save_file(path.c_str(), "\t"))
            state.SkipWithError("writing failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_ExportExchange(benchmark::State& state)
{
    const std::wstring path = kez::utils::Utf8ToWide((Folder() / "exchange.xml").string());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CJournalExchangeFile file;
        if (file.Save(path, "alpha", "ns", Records()) != 0)
            state.SkipWithError("saving failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Needs exchange.xml from BM_ExportExchange, so it cannot be run alone in a fresh folder.
void BM_ImportExchange(benchmark::State& state)
{
    const std::wstring path = kez::utils::Utf8ToWide((Folder() / "exchange.xml").string());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CJournalExchangeFile file;
        // Load is expected to return the number of records read, unlike Save, where 0 means
        // success.
        if (file.Load(path) != static_cast<int>(Records().size()))
            state.SkipWithError("loading failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregate rows are passed over, and the check on iterations avoids a division by zero.
        // The accumulated time is a total: 2.0 seconds over 5 iterations is stored as 0.4. The key
        // is the bare function name, without the suffixes the library adds for iterations and
        // manual time, so Time finds it by the registered name.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    // Gives 0 for a benchmark that has no stored time, for example one left out by a filter.
    double Time(const std::string& name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    // The library takes its own flags out of argv first, then this program's options are read, and
    // only then is anything left over rejected.
    benchmark::Initialize(&argc, argv);
    using kez::bench::SSizeOption;
    kez::bench::ReadSizeOptions(
        argc, argv,
        {SSizeOption{"--entries=", "KEZ_BENCH_JOURNAL_ENTRIES", [](std::size_t n) { g_entries = n; }},
         SSizeOption{"--iterations=", "KEZ_BENCH_ITERATIONS",
                     [](std::size_t n) { g_iterations = static_cast<int>(n); }}});
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Makes the records now, so that the first benchmark's time does not include building them.
    Records();

    using CFunction = void (*)(benchmark::State&);
    const std::pair<const char*, CFunction> benchmarks[] = {{"BM_ExportPlain", BM_ExportPlain},
                                                            {"BM_ExportExchange", BM_ExportExchange},
                                                            {"BM_ImportExchange", BM_ImportExchange}};
    for (const auto& [name, function] : benchmarks)
        benchmark::RegisterBenchmark(name, function)
            ->UseManualTime()
            ->Iterations(g_iterations)
            ->Unit(benchmark::kMillisecond);

    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing and ending the program before
    // the ratio is printed.
    std::filesystem::remove_all(Folder(), error);

    const double plain = reporter.Time("BM_ExportPlain");
    // With 0.4 s for the plain writer and 0.5 s for the exchange file this gives 1.25. A missing
    // time on either side gives 0. The target is only printed; the exit code does not depend on
    // it.
    const double ratio = plain > 0 ? reporter.Time("BM_ExportExchange") / plain : 0;
    std::printf("\nexport/plain pugixml, N = %zu: %.2fx (target at most 1.50x)\n", g_entries, ratio);
    return 0;
}

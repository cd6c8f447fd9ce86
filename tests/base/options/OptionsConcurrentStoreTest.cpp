#include "OptionsTestSupport.h"
#include "base/options/KezDbManagerOptions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// One thread stores edited copies of a current set while others read the same text
// option from it, as worker threads do. Each read must give one of the stored texts
// whole.
class OptionsConcurrentStoreTest : public kez::test::OptionsRegistryTest
{
protected:
    static constexpr int kStores = 200;
    static constexpr int kReaders = 3;

    // Runs store(i) kStores times on this thread while kReaders threads call read()
    // until the stores are done; gives the number of reads that read() refused.
    static int RunStoresAgainstReaders(const std::function<void(int)>& store, const std::function<bool()>& read)
    {
        std::atomic<bool> done{false};
        std::atomic<int> refused{0};
        std::atomic<int> started{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < kReaders; ++r) {
            readers.emplace_back([&] {
                started.fetch_add(1);
                do {
                    if (!read())
                        refused.fetch_add(1);
                } while (!done.load());
            });
        }
        while (started.load() < kReaders)
            std::this_thread::yield();
        for (int i = 0; i < kStores; ++i)
            store(i);
        done.store(true);
        for (std::thread& reader : readers)
            reader.join();
        return refused.load();
    }
};

TEST_F(OptionsConcurrentStoreTest, ReadersGetWholeTextsWhileCopiesAreStored)
{
    // Lengths well apart, beyond any inline buffer, so each store reallocates the text.
    const std::wstring shortText(40, L's');
    const std::wstring longText(700, L'l');
    CKezDbManagerOptions& options = *CKezDbManagerOptions::Instance();
    const COptionsLogging* current = options.GetOptionsLogging();

    const int refused = RunStoresAgainstReaders(
        [&](int i) {
            COptionsLogging copy(*options.GetOptionsLogging());
            copy.SetOptionValue<std::wstring>(COptionsLogging::idLogFile, i % 2 == 0 ? longText : shortText);
            options.SetOptionsLogging(copy);
        },
        [&] {
            const std::wstring text = current->CopyValue<std::wstring>(COptionsLogging::idLogFile);
            return text == shortText || text == longText || text == COptionsLogging::g_szDefaultLogFile;
        });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(current->CopyValue<std::wstring>(COptionsLogging::idLogFile), shortText);
}

TEST_F(OptionsConcurrentStoreTest, ReadersNeverSeeTheTempFolderPlaceholder)
{
    const std::wstring temp = COptionsImportGeneral::GetSystemTempPath();
    ASSERT_FALSE(temp.empty());
    const std::wstring other = L"/srv/import/unpacked";
    CKezDbManagerOptions& options = *CKezDbManagerOptions::Instance();
    const COptionsImportGeneral* current = options.GetOptionsImportGeneral();

    const int refused = RunStoresAgainstReaders(
        [&](int i) {
            COptionsImportGeneral copy(*options.GetOptionsImportGeneral());
            copy.SetOptionValue<std::wstring>(COptionsImportGeneral::idTempBaseDir, i % 2 == 0 ? other : temp);
            options.SetOptionsImportGeneral(copy);
        },
        [&] {
            const std::wstring text = current->CopyValue<std::wstring>(COptionsImportGeneral::idTempBaseDir);
            return text == temp || text == other;
        });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(current->CopyValue<std::wstring>(COptionsImportGeneral::idTempBaseDir), temp);
    EXPECT_EQ(ReadStored(KeyPath(L"\\options\\import\\general"), L"TempBaseDir"),
              std::wstring(COptionsImportGeneral::g_szSystemTempPathMarker));
}

} // namespace

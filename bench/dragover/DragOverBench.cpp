// A drag of N file rows (default 100,000) over a cached drop target: the dragged data is
// decoded once per drag and every drag-over decision (count, mix, folder, source server,
// effect of the keys) must take under 1 ms; the baseline decodes the whole data on every
// move, in the same run. Then copying the N rows to the clipboard and pasting them back:
// under one second and within twice writing and reading the same rows' fields through a
// QDataStream into one plain heap object per row.
//
// N comes from --rows=N or KEZ_BENCH_ROWS; iterations from --iterations=K (default 3).

#include "support/BenchOptions.h"

#include "base/abstractdata/RowFiles.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/DragAndDropOptimize.h"
#include "gui/controls/KezDragDrop.h"
#include "gui/platform/ui/UiThread.h"

#include <QApplication>
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ClipboardUtility;
using namespace NVDragAndDropOptimize;
using Clock = std::chrono::steady_clock;

// Files() reads this once, on its first call, and keeps the rows it builds, so the value has to be
// final before then.
std::size_t g_nRows = 100000;
// Given to the library as the fixed iteration count and also used as the divisor of the
// per-iteration figures, so both have to come from this one value.
int g_nIterations = 3;
constexpr int kMovesPerDrag = 200;
// Far fewer than the cached moves because each of these decodes all N rows; both figures are means
// per move, so they stay comparable.
constexpr int kBaselineMoves = 3;

// Results by label, in seconds except for the read count. The benchmarks fill it and main prints
// it after the run; operator[] makes a label that was never filled read as 0.
std::map<std::string, double>& Figures()
{
    static std::map<std::string, double> s_figures;
    return s_figures;
}

// The salt keeps ids of different kinds apart: file rows use 1 and their folder uses 2, so row 7
// and folder 7 differ. The tail repeats only the low 24 bits of n, lowest byte first (258 gives 2,
// 1, 0), but the first argument carries all 32, so different n still give different ids.
CUUID MakeUuid(std::uint32_t n, std::uint16_t salt)
{
    const std::uint8_t tail[8] = {static_cast<std::uint8_t>(n),
                                  static_cast<std::uint8_t>(n >> 8),
                                  static_cast<std::uint8_t>(n >> 16),
                                  1,
                                  2,
                                  3,
                                  4,
                                  5};
    return CUUID(n, salt, 0x4000, tail);
}

// Built on the first call and shared by the benchmarks, so that cached, decoding, clipboard and
// baseline runs all work on the same rows. Code that needs a mutable object takes a copy.
const CClipboardKezFiles& Files()
{
    static const CClipboardKezFiles s_files = [] {
        CClipboardKezFiles files(L"bench@host", kOperationNone, false);
        for (std::size_t i = 0; i < g_nRows; ++i) {
            const auto n = static_cast<std::uint32_t>(i);
            // One row in 50 is a folder, which makes the selection mixed: 2,000 folders in 100,000
            // rows. The others cycle through seven types, for example row 51 gets 100 + 51 % 7 =
            // 102.
            const unsigned short type = i % 50 == 0 ? CRowFiles::kTypeFolder : static_cast<unsigned short>(100 + i % 7);
            CRowFiles row(0, MakeUuid(n, 1).GetGUID(), L"file_" + std::to_wstring(i) + L".dat", type, 1000 + i, false);
            // Every row gets the same parent folder, as in a drag out of a single folder.
            row.AddFolderUUID(MakeUuid(7, 2).GetGUID());
            files.AddRow(row);
        }
        return files;
    }();
    return s_files;
}

// The caller owns the returned data. The MIME object is made before InternalRelease gives up this
// function's reference to the source, as the source may not be used after that.
std::unique_ptr<QMimeData> OfferDrag()
{
    auto object = Files();
    COleDataSource* source = object.CreateDataSource(true);
    source->DelayRenderFileData(GetFormatKezFiles());
    std::unique_ptr<QMimeData> mime(source->CreateMimeData());
    source->InternalRelease();
    return mime;
}

// Only entering, moving and leaving are exercised; OnDropEx just reports no effect. Clone returns
// a new heap copy that the caller has to delete.
class CBenchTarget : public CKezDropTargetCachedKezFiles
{
public:
    DROPEFFECT OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override { return 0; }
    CKezDropTarget* Clone() const override { return new CBenchTarget(*this); }

    // What a drop zone of the explore windows decides on a move.
    DROPEFFECT Decide(COleDataObject* data, DWORD keys)
    {
        const DROPEFFECT effect = OnDragOver(nullptr, data, keys, CPoint());
        CVCacheClipboardKezFiles& cache = GetFilesCache();
        // GetMix is asked only when the count is above zero.
        const bool any = cache.GetCount(data) > 0 && cache.GetMix(data) != eMixNone;
        // The results of these three queries do not affect the returned effect; DoNotOptimize
        // keeps the compiler from dropping the work that is being timed.
        benchmark::DoNotOptimize(cache.GetFolderUUID(data));
        benchmark::DoNotOptimize(cache.HasServer(data));
        benchmark::DoNotOptimize(GetTargetServer().Get(1));
        // The effect from the keys counts only if there are rows, their mix is known and the
        // header flag is clear; otherwise the move is refused.
        return any && !cache.GetHeaderFlag(data) ? effect : DROPEFFECT_NONE;
    }
};

void BM_DragOverCached(benchmark::State& state)
{
    const std::unique_ptr<QMimeData> mime = OfferDrag();
    COleDataObject data(mime.get());
    // One target serves all iterations, so its read count adds up over the drags.
    CBenchTarget target;
    double worst = 0;
    double firstWorst = 0;
    double total = 0;
    int decisions = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // One iteration is one whole drag: enter, 200 moves, leave. The iteration time covers all
        // of it, while the decision figures cover only the Decide calls.
        target.OnDragEnter(nullptr, &data, MK_LBUTTON, CPoint());
        for (int i = 0; i < kMovesPerDrag; ++i) {
            const auto before = Clock::now();
            // Shift and Control alternate, so no move sees the same keys as the one before it.
            benchmark::DoNotOptimize(target.Decide(&data, i % 2 ? MK_CONTROL : MK_SHIFT));
            const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
            (i == 0 ? firstWorst : worst) = std::max(i == 0 ? firstWorst : worst, seconds);
            total += seconds;
            ++decisions;
        }
        target.OnDragLeave(nullptr);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // With the default 3 iterations this divides by 3 * 200 = 600 decisions.
    Figures()["cached mean"] = total / decisions;
    // The first move of each drag is tracked apart from the later ones, and the slower of the two
    // maxima is what main holds against the target.
    Figures()["cached worst"] = std::max(worst, firstWorst);
    Figures()["cached first"] = firstWorst;
    Figures()["cached later"] = worst;
    // The count covers all drags, so 3 reads over 3 iterations print as 1.0 per drag.
    Figures()["cached reads per drag"] = target.GetFilesCache().GetReadCount() / static_cast<double>(g_nIterations);
}

void BM_DragOverDecodeEachMove(benchmark::State& state)
{
    const std::unique_ptr<QMimeData> mime = OfferDrag();
    COleDataObject data(mime.get());
    double total = 0;
    int decisions = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kBaselineMoves; ++i) {
            const auto before = Clock::now();
            // A new object for each move, so nothing decoded earlier is reused. It is destroyed
            // after the move's time is taken, so the mean leaves out freeing the rows, though the
            // iteration time includes it.
            CClipboardKezFiles decoded;
            benchmark::DoNotOptimize(ReadFromDataObject(data, decoded, false));
            benchmark::DoNotOptimize(decoded.GetRows().size());
            total += std::chrono::duration<double>(Clock::now() - before).count();
            ++decisions;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    Figures()["decode mean"] = total / decisions;
}

void BM_ClipboardCopyPaste(benchmark::State& state)
{
    // Copied before the clock starts, so the timing holds only the write to the clipboard and the
    // read back.
    CClipboardKezFiles object = Files();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        PutOnClipboardOrDrag(object, false, nullptr);
        CClipboardKezFiles pasted;
        COleDataObject data;
        // A paste that fails or returns a different number of rows marks the benchmark as failed,
        // so a short read cannot pass as a fast one.
        if (!ReadFromClipboard(data, pasted, true) || pasted.GetRows().size() != g_nRows)
            state.SkipWithError("paste failed");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    Figures()["clipboard"] = total / g_nIterations;
}

// The baseline: the same fields of the same rows in plain structs, the ids as values,
// written as the texts the clipboard carries and read back into one heap object per row,
// as a paste builds one row object per row.
struct SPlainFile
{
    CUUID id;
    QString name;
    quint16 type;
    quint64 size;
    quint16 sizeType;
    CUUID folder;
};

void BM_QDataStreamPlain(benchmark::State& state)
{
    std::vector<SPlainFile> files;
    files.reserve(g_nRows);
    for (const CRow* row : Files().GetRows()) {
        // The downcast holds because Files() adds nothing but CRowFiles rows.
        const auto* file = static_cast<const CRowFiles*>(row);
        files.push_back({file->GetUUID(), QString::fromStdWString(file->GetName().GetText()), file->GetType(),
                         file->GetSizeAndType().m_ui64Size, file->GetSizeAndType().m_usTypeId, file->GetFolderUUID()});
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            // The count goes ahead of the rows because the reader depends on it to know how many
            // to take.
            out << QString::fromStdWString(L"bench@host") << quint64(files.size());
            // QDataStream stores no field types or names, so the read loop below must extract the
            // same types in the same order, including the empty server text.
            for (const SPlainFile& f : files)
                out << QString() << QByteArray::fromStdString(f.id.ToString()) << f.name << f.type << f.size
                    << f.sizeType << QByteArray::fromStdString(f.folder.ToString());
        }
        std::vector<std::unique_ptr<SPlainFile>> read;
        {
            QDataStream in(bytes);
            QString source;
            quint64 count = 0;
            in >> source >> count;
            read.reserve(count);
            // These three are overwritten for each row; the ids arrive as text and are parsed into
            // values, so the baseline pays for that conversion too.
            QString server;
            QByteArray id;
            QByteArray folder;
            for (quint64 i = 0; i < count; ++i) {
                auto f = std::make_unique<SPlainFile>();
                in >> server >> id >> f->name >> f->type >> f->size >> f->sizeType >> folder;
                f->id = CUUID(id.toStdString());
                f->folder = CUUID(folder.toStdString());
                read.push_back(std::move(f));
            }
        }
        // The fields are read in sequence, so a slip in any row would shift the ones after it;
        // comparing the count and the last id is enough to notice that without checking every row.
        if (read.size() != files.size() || read.back()->id != files.back().id)
            state.SkipWithError("baseline read back other rows");
        benchmark::DoNotOptimize(read.data());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    Figures()["plain"] = total / g_nIterations;
}

const char* Met(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char** argv)
{
    // The library takes its own flags out of argv first, then the size options are read, and
    // whatever is left is reported as unrecognized and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    kez::bench::ReadSizeOptions(
        argc, argv,
        {kez::bench::SSizeOption{"--rows=", "KEZ_BENCH_ROWS", [](std::size_t n) { g_nRows = n; }},
         kez::bench::SSizeOption{"--iterations=", nullptr,
                                 [](std::size_t n) { g_nIterations = static_cast<int>(n); }}});
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // Qt picks its platform plugin while QApplication is constructed, so this has to be set before
    // that; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so both must outlive it. It gets its own
    // short list, closed by a null pointer, instead of the benchmark's arguments.
    static char name[] = "bench_dragover";
    static char* qtArgv[] = {name, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    kez::ui::InitializeUiThread();
    // Builds the rows now, after the options have set their number, so that no benchmark's time
    // includes it.
    Files();

    using CFunction = void (*)(benchmark::State&);
    const std::pair<const char*, CFunction> benchmarks[] = {
        {"BM_DragOverCached", BM_DragOverCached},
        {"BM_DragOverDecodeEachMove", BM_DragOverDecodeEachMove},
        {"BM_ClipboardCopyPaste", BM_ClipboardCopyPaste},
        {"BM_QDataStreamPlain", BM_QDataStreamPlain},
    };
    // Manual time makes the library report what each loop passes to SetIterationTime, and the
    // fixed count stops it from choosing its own number of iterations.
    for (const auto& [label, function] : benchmarks)
        benchmark::RegisterBenchmark(label, function)
            ->UseManualTime()
            ->Iterations(g_nIterations)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    auto& f = Figures();
    // Figures are in seconds and are multiplied by 1e3 for printing, while the target is compared
    // in seconds: 1e-3 is 1 ms. The worst decision is judged, not the mean.
    std::printf("\ndrag of %zu file rows: decision mean %.4f ms, worst %.4f ms (first of a drag, which reads the "
                "header: %.4f ms; later ones %.4f ms), %.1f reads per drag; baseline decoding every move %.1f ms per "
                "move; target < 1 ms: %s\n",
                g_nRows, f["cached mean"] * 1e3, f["cached worst"] * 1e3, f["cached first"] * 1e3,
                f["cached later"] * 1e3, f["cached reads per drag"], f["decode mean"] * 1e3,
                Met(f["cached worst"] < 1e-3));
    // For example, 0.30 s against 0.20 s gives 1.50x; without a baseline figure the ratio is 0
    // instead of a division by zero.
    const double ratio = f["plain"] > 0 ? f["clipboard"] / f["plain"] : 0;
    std::printf("copy and paste of %zu file rows: %.0f ms, baseline QDataStream of plain structs %.0f ms, %.2fx; "
                "targets < 1 s: %s, <= 2x: %s\n",
                g_nRows, f["clipboard"] * 1e3, f["plain"] * 1e3, ratio, Met(f["clipboard"] < 1.0), Met(ratio <= 2.0));
    benchmark::Shutdown();
    return 0;
}

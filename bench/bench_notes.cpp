// The windows that show a notes text of the program directory's Tdata
// folder, offscreen, on the start-menu tests' small program directory with
// the notes file replaced by one of the texts below:
//   - BM_NotesWindow: the technical-data notes window
//     (Tdata\Technical Data notes_eng.txt), from show() until its memo has
//     painted;
//   - BM_StartMenu: the start menu, which loads Tdata\VD5_TR.txt into its
//     hidden memo as it is shown, from show() until it has painted.
// The texts: a page of ordinary notes; 1 MB in one line without a break
// point; 1 MB of lone CRs (empty lines with old Mac line ends); 1 MB of
// lines with old Mac line ends; 4 MB in one line; 4 MB of LFs; 4 MB of
// ordinary notes lines. Each reports
// the blocks of the memo's document, and how much the resident memory of
// this process grew at its peak (grown_MB).
#include "../tests/shell/shellforms_fixture.h"
#include "bench/windowbench.h"
#include "engine/base/messages.h"
#include "fixtures/peakmemory.h"
#include "rating/notes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QByteArray ordinaryNotes()
{
    QByteArray text;
    for (int i = 1; i <= 40; ++i)
        text += "Note " + QByteArray::number(i) +
                ": capacities and powers are rated at the series' standard conditions, "
                "with the superheat and subcooling of its rating data.\r\n";
    return text;
}

QByteArray repeated(const QByteArray& unit, qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes);
    while (text.size() < bytes)
        text += unit;
    text.truncate(bytes);
    return text;
}

enum class Notes { Ordinary, OneLine1MB, LoneCRs1MB, OldMacLines1MB, OneLine4MB, LFs4MB, OrdinaryLines4MB };

QByteArray notesText(Notes which)
{
    constexpr qsizetype MB = qsizetype(1) << 20;
    switch (which) {
    case Notes::Ordinary: return ordinaryNotes();
    case Notes::OneLine1MB: return QByteArray(MB, 'x');
    case Notes::LoneCRs1MB: return QByteArray(MB, '\r');
    case Notes::OldMacLines1MB:
        return repeated("Capacities and powers are rated at the standard conditions of the series.\r", MB);
    case Notes::OneLine4MB: return QByteArray(4 * MB, 'x');
    case Notes::LFs4MB: return QByteArray(4 * MB, '\n');
    case Notes::OrdinaryLines4MB: return repeated(ordinaryNotes(), 4 * MB);
    }
    return QByteArray();
}

// The shell tests' program directory, open, with the series notes and the
// technical-data notes written as `text`.
struct NotesFolder {
    FixtureDb db;
    bool ok = false;
    explicit NotesFolder(const QByteArray& text)
    {
        resetShellState(0x0409);
        writeShellFolder(db);
        if (!db.open())
            return;
        appState().Language = 0;
        appState().LangSuffix = QStringLiteral("_eng");
        ok = true;
        for (const char* name : {"Tdata/VD5_TR.txt", "Tdata/Technical Data notes_eng.txt"}) {
            QFile f(db.dir() + QString::fromLatin1(name));
            ok = ok && f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        }
    }
};

class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, e);
    }
};

// Shows `window` and runs the event loop until `target` has painted; the
// seconds from show() to then, or -1 when it did not paint.
[[gnu::noinline]] double showUntilPainted(QWidget* window, QWidget* target)
{
    PaintWatch watch;
    target->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    window->show();
    for (int turn = 0; turn < 100000 && !watch.painted; ++turn)
        QCoreApplication::processEvents();
    const double seconds = double(clock.nsecsElapsed()) * 1e-9;
    target->removeEventFilter(&watch);
    return watch.painted ? seconds : -1;
}

template <typename Open>
void runShown(benchmark::State& state, Notes which, Open open)
{
    const NotesFolder folder(notesText(which));
    if (!folder.ok) {
        state.SkipWithError("the program directory could not be written");
        return;
    }
    MessageCapture messages;
    int blocks = 0;
    qint64 grown = 0;
    for (auto _ : state) {
        PeakMemoryGrowth memory;
        const std::unique_ptr<QWidget> window = open();
        auto* memo = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        // The notes window paints its memo; the start menu's memo is
        // hidden, the menu paints.
        const double seconds =
            showUntilPainted(window.get(), memo->isVisibleTo(window.get()) ? memo->viewport() : window.get());
        if (seconds < 0) {
            state.SkipWithError("the window did not paint");
            return;
        }
        state.SetIterationTime(seconds);
        grown = qMax(grown, memory.grownMb());
        blocks = memo->document()->blockCount();
        window->hide();
    }
    if (!messages.texts().isEmpty())
        state.SkipWithError(qPrintable(QStringLiteral("a message: ") + messages.last()));
    state.counters["blocks"] = blocks;
    state.counters["grown_MB"] = double(grown);
}

void BM_NotesWindow(benchmark::State& state, Notes which)
{
    runShown(state, which, [] {
        auto window = std::make_unique<TfrmTDataNote>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<QWidget>(std::move(window));
    });
}

void BM_StartMenu(benchmark::State& state, Notes which)
{
    runShown(state, which, [] {
        AppState& st = appState();
        st.MainSerialName = QStringLiteral("VD5");
        st.SerialNo = 4;
        st.Serial_Type = serialTypeOf(4);
        st.SerialShortName = QStringLiteral("VD5");
        return std::unique_ptr<QWidget>(std::make_unique<TfrmTitle>());
    });
}

void notesCases(benchmark::internal::Benchmark* b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK_CAPTURE(BM_NotesWindow, Ordinary, Notes::Ordinary)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_NotesWindow, OneLine1MB, Notes::OneLine1MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_NotesWindow, LoneCRs1MB, Notes::LoneCRs1MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_NotesWindow, OldMacLines1MB, Notes::OldMacLines1MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_NotesWindow, OneLine4MB, Notes::OneLine4MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_NotesWindow, LFs4MB, Notes::LFs4MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_NotesWindow, OrdinaryLines4MB, Notes::OrdinaryLines4MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_StartMenu, Ordinary, Notes::Ordinary)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_StartMenu, OneLine1MB, Notes::OneLine1MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_StartMenu, LoneCRs1MB, Notes::LoneCRs1MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_StartMenu, OldMacLines1MB, Notes::OldMacLines1MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_StartMenu, OneLine4MB, Notes::OneLine4MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_StartMenu, LFs4MB, Notes::LFs4MB)->Apply(notesCases);
BENCHMARK_CAPTURE(BM_StartMenu, OrdinaryLines4MB, Notes::OrdinaryLines4MB)->Apply(notesCases);

}  // namespace

int main(int argc, char** argv)
{
    return runWindowBenchmarks(argc, argv, [] { createTableRegistryFirst(); });
}

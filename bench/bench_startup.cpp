// Start-up to first paint, timed over whole processes: the program, started
// offscreen in its program directory with --quit-after-first-paint (it ends
// once its main window has been painted), against a bare Qt window of the
// same size (bare_window.cpp, which ends likewise) and against the main
// window's contents built in plain Qt (plain_window.cpp: the same menus,
// buttons, label and fonts, none of the program's own start-up). Each iteration starts
// every program once, in turns, so that the machine's load falls on all of
// them alike; the counters are the median of each and its ratio to the bare
// window's median.
//
//   bench_startup [--startup_runs=N] [--startup_program=PATH]...
//
// --startup_runs: starts of each program (21 by default). Each
// --startup_program adds another build of the program to the same run (an
// earlier build, say, for a before/after comparison); it has to stand in a
// program directory of its own (build/progdir-out). The program directory
// is built with the program (target progdir).
//
// The instruction counts behind a claim come from callgrind, for example
//   cd build/progdir-out && QT_QPA_PLATFORM=offscreen
//       valgrind --tool=callgrind ./compsel --quit-after-first-paint
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Program {
    std::string label;
    std::string path;
    std::vector<double> ms;  // one time per start
};

std::string directoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Starts the program in its own directory and waits for its end: the time
// in ms, or a negative value when it did not end normally.
double timedRun(const Program& p, std::string* why)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        *why = std::string("fork: ") + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        if (chdir(directoryOf(p.path).c_str()) != 0)
            _exit(126);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // A program that waits for an answer (a message box) is ended.
        alarm(60);
        execl(p.path.c_str(), p.path.c_str(), "--quit-after-first-paint", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = p.path + (WIFEXITED(status) ? " ended with exit code " + std::to_string(WEXITSTATUS(status))
                                           : " ended by signal " + std::to_string(WTERMSIG(status)));
        return -1;
    }
    return ms;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<Program>& programs()
{
    static std::vector<Program> list;
    return list;
}

void BM_StartupToFirstPaint(benchmark::State& state)
{
    std::vector<Program>& list = programs();
    for (Program& p : list)
        p.ms.clear();
    size_t turn = 0;
    for (auto _ : state) {
        double programMs = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            Program& p = list[(turn + i) % list.size()];
            std::string why;
            const double ms = timedRun(p, &why);
            if (ms < 0) {
                state.SkipWithError(why.c_str());
                return;
            }
            p.ms.push_back(ms);
            if (&p == &list[1])
                programMs = ms;
        }
        ++turn;
        state.SetIterationTime(programMs / 1000.0);
    }
    const double bare = median(list[0].ms);
    const double plain = median(list[2].ms);
    state.counters["bare_ms"] = bare;
    std::printf("\n%-10s %10s %8s %8s  %s\n", "", "median ms", "x bare", "x plain", "program");
    for (size_t i = 0; i < list.size(); ++i) {
        const Program& p = list[i];
        const double m = median(p.ms);
        std::printf("%-10s %10.1f %8.2f %8.2f  %s\n", p.label.c_str(), m, bare > 0 ? m / bare : 0.0,
                    plain > 0 ? m / plain : 0.0, p.path.c_str());
        if (i > 0) {
            state.counters[p.label + "_ms"] = m;
            state.counters[p.label + "_ratio"] = bare > 0 ? m / bare : 0.0;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 21;
    programs().push_back({"bare", CS_BARE_WINDOW, {}});
    programs().push_back({"program", CS_PROGRAM, {}});
    programs().push_back({"plain", CS_PLAIN_WINDOW, {}});
    // Our own flags first; the rest is the benchmark library's.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--startup_runs=", 0) == 0) {
            runs = std::max(1, std::atoi(a.c_str() + std::strlen("--startup_runs=")));
        } else if (a.rfind("--startup_program=", 0) == 0) {
            const std::string label = "other" + std::to_string(programs().size() - 2);
            programs().push_back({label, a.substr(std::strlen("--startup_program=")), {}});
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::RegisterBenchmark("BM_StartupToFirstPaint", BM_StartupToFirstPaint)
        ->Iterations(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

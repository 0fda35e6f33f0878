// Start-up and screen opening, each beside its floor in the same run:
//
//  - the program's start-up (splash, main window loaded and shown maximised,
//    tip of the day) until the main window has been painted, against a bare
//    QMainWindow shown maximised until it has been painted: both as a whole
//    process (this program started again in a child mode, from its start to
//    the paint, which is what the user waits for) and within this process
//    (the same windows again, the application already set up);
//  - opening the project card, the task entry and the completed tasks log on
//    the large benchmark master file until the screen has been painted,
//    against one key derivation of the same file (every opening derives the
//    key once, in its availability check);
//  - opening the Project List, with its budget column, on files of the same
//    shape with 20,000, 200,000 and 1,000,000 log entries, each against one
//    key derivation of its own file: the opening must not grow with the log.
//
// Start-up is meant to be measured under X (run it with DISPLAY set, e.g.
// under Xvfb with a window manager); without DISPLAY everything runs
// offscreen.
#include "app/MdiMain.h"
#include "app/Module1.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/CipherKeys.h"
#include "db/Database.h"
#include "db/Settings.h"
#include "logging/FrmJLog.h"
#include "logging/FrmLEntry.h"
#include "projects/FrmJobCard.h"
#include "projects/FrmJobList.h"
#include "BenchFiles.h"
#include "ui_MdiMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

QString g_bigFile;

// Waits until a widget of the given window has received a paint event (the
// window's first paint is done when the event that carried it returns).
class PaintWatch : public QObject
{
public:
    using IsWatched = std::function<bool(QWidget *window)>;
    explicit PaintWatch(QWidget *window) : PaintWatch([window](QWidget *w) { return w == window; }) {}
    explicit PaintWatch(IsWatched isWatched) : m_isWatched(std::move(isWatched)) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Ends the process as soon as the window's first paint is over: at the
    // first event after it that is not a paint of the window's widgets, so
    // whatever the program does after the paint (in the same call) is not
    // counted.
    void exitWhenPainted() { m_exitWhenPainted = true; }

    bool wait(int timeoutMs = 10000)
    {
        if (m_painted)
            return true;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        return m_painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_painted && m_exitWhenPainted && event->type() != QEvent::Paint)
            std::_Exit(0);
        if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()
            && m_isWatched(static_cast<QWidget *>(watched)->window())) {
            m_painted = true;
            if (m_loop)
                QTimer::singleShot(0, m_loop, &QEventLoop::quit);
        }
        return false;
    }

private:
    IsWatched m_isWatched;
    QEventLoop *m_loop = nullptr;
    bool m_painted = false;
    bool m_exitWhenPainted = false;
};

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// ---- start-up ----------------------------------------------------------------

QString g_settingsDir;
// The size of the program's main window before a window manager maximises
// it. The bare main windows take it too: without a window manager
// "maximised" changes no size, and a bare QMainWindow would paint its
// 200 x 100 pixels against the program's whole window.
QSize g_mainWindowSize;

QSize mainWindowSize()
{
    QMainWindow probe;
    Ui::MdiMain form;
    form.setupUi(&probe);
    return probe.size();
}
QString g_programDir;

// One start of this program in a child mode ("bare" or "app"), from the
// process's start until it ends when the main window's first paint is over
// (the tip of the day, which the program opens after that paint, is not
// counted).  The
// children's processor time is counted too: it is steadier than the wall
// time on a loaded machine.
void startChild(benchmark::State &state, const QString &mode)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TALLYVANE_BENCH_SETTINGS"), g_settingsDir);
    env.insert(QStringLiteral("TALLYVANE_BENCH_PROGRAM"), g_programDir);
    env.insert(QStringLiteral("TALLYVANE_BENCH_WINDOW_SIZE"),
               QStringLiteral("%1x%2").arg(g_mainWindowSize.width()).arg(g_mainWindowSize.height()));
    double childCpu = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-child"), mode});
        if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the child start failed");
            return;
        }
        getrusage(RUSAGE_CHILDREN, &after);
        auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        childCpu += seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    }
    state.counters["child_cpu_ms"] = childCpu * 1000.0 / double(state.iterations());
}

void BM_StartProcess_Bare(benchmark::State &state) { startChild(state, QStringLiteral("bare")); }
void BM_StartProcess(benchmark::State &state) { startChild(state, QStringLiteral("app")); }

// The child: starts as the program does and ends at once at the paint.
int runChild(int argc, char **argv, const QString &mode)
{
    QApplication app(argc, argv);
    if (mode == QLatin1String("bare")) {
        QMainWindow window;
        const QStringList size = qEnvironmentVariable("TALLYVANE_BENCH_WINDOW_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2)
            window.resize(size[0].toInt(), size[1].toInt());
        PaintWatch painted(&window);
        painted.exitWhenPainted();
        window.showMaximized();
        std::_Exit(painted.wait() ? 0 : 1);
    }
    const QString settings = qEnvironmentVariable("TALLYVANE_BENCH_SETTINGS");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    ProgramFolder::setPath(qEnvironmentVariable("TALLYVANE_BENCH_PROGRAM"));
    PaintWatch painted([](QWidget *w) { return qobject_cast<MdiMain *>(w) != nullptr; });
    painted.exitWhenPainted();
    Module1::prepareApplication();
    registerAllScreens();
    MdiMain *main = Module1::startUp();
    benchmark::DoNotOptimize(main);
    std::_Exit(painted.wait() ? 0 : 1);
}

void BM_StartUp_Bare(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        window->resize(g_mainWindowSize);
        PaintWatch painted(window.get());
        window->showMaximized();
        if (!painted.wait()) {
            state.SkipWithError("the bare main window was never painted");
            return;
        }
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}

void BM_StartUp(benchmark::State &state)
{
    for (auto _ : state) {
        PaintWatch painted([](QWidget *w) { return qobject_cast<MdiMain *>(w) != nullptr; });
        std::unique_ptr<MdiMain> main(Module1::startUp());
        if (!painted.wait()) {
            state.SkipWithError("the main window was never painted");
            return;
        }
        state.PauseTiming();
        main.reset();
        settle();
        state.ResumeTiming();
    }
}

// ---- screen opening --------------------------------------------------------------

// Opening the file with nothing kept: one derivation of the page key from
// the password (the program's own, as at login) and the open, which the
// screens below are measured against. (The screens
// themselves open with the key their first connection derived.)
// The argument is the log's size (BenchFiles::withEntries), 0 for the large
// file.
QString fileOf(const benchmark::State &state)
{
    return state.range(0) > 0 ? BenchFiles::withEntries(state.range(0)) : g_bigFile;
}

void BM_KeyDerivation(benchmark::State &state)
{
    const QString file = fileOf(state);
    for (auto _ : state) {
        state.PauseTiming();
        CipherKeys::forgetAll();
        state.ResumeTiming();
        DbError error;
        auto db = Database::open(file, BenchFiles::password(), &error);
        if (!db) {
            state.SkipWithError("the bench file did not open");
            return;
        }
        benchmark::DoNotOptimize(db);
    }
}

// A screen opens as its menu item opens it: through the screen manager,
// which prepares its grids and boxes and puts it in a child window of the
// main window's area (the completed tasks log stands on its own), until its
// first paint.
void openScreen(benchmark::State &state, const QString &file, const QString &name,
                const ScreenRegistry::Factory &create)
{
    Settings::setLocation(file);
    QMainWindow host;
    auto *area = new QMdiArea(&host);
    host.setCentralWidget(area);
    host.resize(g_mainWindowSize);
    {
        PaintWatch shown(&host);
        host.show();
        shown.wait();
        settle();
    }
    ScreenManager manager(area);
    for (auto _ : state) {
        // The host was painted and has nothing else to paint: the next paint
        // is the screen's, in the host or in a window of its own.
        PaintWatch painted([](QWidget *) { return true; });
        QWidget *screen = manager.show(name, create);
        if (!screen) {
            state.SkipWithError("the screen did not open");
            return;
        }
        if (!painted.wait()) {
            state.SkipWithError("the screen was never painted");
            return;
        }
        state.PauseTiming();
        closeScreen(screen);
        settle();
        state.ResumeTiming();
    }
}

void BM_Open_ProjectCard(benchmark::State &state)
{
    openScreen(state, g_bigFile, QStringLiteral("frmJobCard"), [] { return FrmJobCard::create(); });
}
void BM_Open_TaskEntry(benchmark::State &state)
{
    openScreen(state, g_bigFile, QStringLiteral("frmLEntry"), [] { return FrmLEntry::create(); });
}
void BM_Open_CompletedLog(benchmark::State &state)
{
    openScreen(state, g_bigFile, QStringLiteral("frmJLog"), [] { return FrmJLog::create(); });
}

void BM_Open_ProjectList(benchmark::State &state)
{
    openScreen(state, fileOf(state), QStringLiteral("frmJobList"), [] { return FrmJobList::create(); });
}

BENCHMARK(BM_StartProcess_Bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_StartProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_StartUp_Bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(20000)->Arg(1000000);
BENCHMARK(BM_Open_ProjectCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_TaskEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_CompletedLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_ProjectList)->Unit(benchmark::kMillisecond)->Arg(20000)->Arg(200000)->Arg(1000000);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    if (argc == 3 && qstrcmp(argv[1], "--start-child") == 0)
        return runChild(argc, argv, QString::fromLatin1(argv[2]));
    BenchFiles::OwnSettings settings;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tallyvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    Settings::setDatabasePassword(BenchFiles::password());
    // A program folder with a tips file, so start-up shows the tip as it
    // does on a fresh installation.
    QTemporaryDir program;
    QFile tips(program.filePath(QStringLiteral("TIPOFDAY.TXT")));
    if (tips.open(QIODevice::WriteOnly))
        tips.write("Click the heading of a column to sort by it.\nPress F1 for help on the screen you are in.\n");
    tips.close();
    ProgramFolder::setPath(program.path());
    g_settingsDir = settings.path();
    g_programDir = program.path();
    g_mainWindowSize = mainWindowSize();
    registerAllScreens();
    g_bigFile = BenchFiles::big();
    Settings::setLocation(g_bigFile);
    Settings::setShowTipsAtStartup(true);
    return BenchFiles::run(argc, argv);
}

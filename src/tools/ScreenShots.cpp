// tallyvane-screenshots: pictures of every screen for the user manual, taken
// from the real screens on a demo master file, without a display.
//
//   tallyvane-screenshots MANUAL
//
// Writes MANUAL/images/<screen>.png for the main window (mdiMain) and every
// registered screen that opens, and puts each picture into the screen's page
// MANUAL/<screen>.html, in place of its empty <div class="picture"></div>.
// So a page shows its picture exactly when the screen exists.  The user's
// settings and files are not touched: the settings and the demo file live in
// a temporary folder.
#include "app/Dialogs.h"
#include "app/MdiMain.h"
#include "app/Messages.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/MasterFileBuilder.h"
#include "db/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Nobody answers: messages are acknowledged, questions refused, dialogs
// cancelled.
class NoUser : public MessagePresenter, public DialogPresenter
{
public:
    Message::Answer present(QWidget *, const Message &m) override
    {
        return m.buttons == Message::Buttons::YesNo ? Message::Answer::No : Message::Answer::Ok;
    }
    QString openFile(QWidget *, const OpenFileRequest &) override { return {}; }
    SaveFileChoice saveFile(QWidget *, const SaveFileRequest &) override { return {}; }
    bool choosePrinter(QWidget *, QPrinter *) override { return false; }
    bool pageSetup(QWidget *, QPrinter *) override { return false; }
    std::optional<ServerChoice> chooseServer(QWidget *, const ServerChoice &) override { return std::nullopt; }
};

// Puts the picture into the page of its screen; a screen without a page has
// nothing to fill (the manual's tests insist on a page for every screen).
bool placePicture(const QString &pagePath, const QString &name, const QString &title)
{
    QFile page(pagePath);
    if (!page.exists())
        return true;
    if (!page.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(page.readAll());
    page.close();
    const QString img = QStringLiteral("<div class=\"picture\"><img src=\"images/%1.png\" alt=\"%2\"></div>")
                            .arg(name, title.toHtmlEscaped());
    text.replace(QStringLiteral("<div class=\"picture\"></div>"), img);
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return page.write(text.toUtf8()) >= 0;
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, scratch.path());

    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: tallyvane-screenshots MANUAL\n";
        return 2;
    }
    const QDir manual(args.at(1));
    const QDir out(manual.filePath(QStringLiteral("images")));
    if (!QDir().mkpath(out.path())) {
        err << "cannot make the folder " << out.path() << "\n";
        return 1;
    }

    const QString master = scratch.filePath(QStringLiteral("Demo.mdb"));
    QString error;
    if (!MasterFileBuilder::create(master, Settings::databasePassword(), MasterFileBuilder::Content::Demo, true,
                                   &error)) {
        err << "cannot write the demo master file: " << error << "\n";
        return 1;
    }
    Settings::setLocation(master);
    Settings::setShowTipsAtStartup(false);
    ProgramFolder::setPath(scratch.path());
    NoUser nobody;
    Messages::setPresenter(&nobody);
    Dialogs::setPresenter(&nobody);

    registerAllScreens();
    MdiMain main;
    main.resize(1280, 860);
    main.show();
    settle();
    int failures = 0;
    auto save = [&](QWidget *w, const QString &name) {
        if (!w->grab().save(out.filePath(name + QStringLiteral(".png")))) {
            err << "cannot write " << name << ".png\n";
            ++failures;
            return;
        }
        if (!placePicture(manual.filePath(name + QStringLiteral(".html")), name, w->windowTitle())) {
            err << "cannot put the picture into " << name << ".html\n";
            ++failures;
        }
    };
    save(&main, QStringLiteral("mdiMain"));

    for (const QString &name : ScreenRegistry::names()) {
        QWidget *screen = main.screens()->open(name);
        if (!screen) {
            err << "screen " << name << " did not open; no picture\n";
            continue;
        }
        settle();
        auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
        save(frame ? static_cast<QWidget *>(frame) : screen, name);
        closeScreen(screen);
        settle();
    }
    Messages::setPresenter(nullptr);
    Dialogs::setPresenter(nullptr);
    return failures == 0 ? 0 : 1;
}

// tallyvane-screenshots: pictures of every screen for the user manual, taken
// from the real screens on a demo master file, without a display.
//
//   tallyvane-screenshots MANUAL
//
// Writes MANUAL/images/<screen>.png for the main window (mdiMain), every
// registered screen that opens, the portfolio chart and the first-run
// choices, and puts each picture into the screen's page MANUAL/<screen>.html,
// in place of its empty <div class="picture"></div>.  So a page shows its
// picture exactly when the screen exists.  The screens show the demo master file as a user sees it:
// a screen that works on one project shows a demo project under way (the
// project card in edit mode, its progress, task entry and the reporting
// module with that project chosen).  The user's settings and files are not
// touched: settings, data folder and demo file live in a temporary folder.
#include "app/Dialogs.h"
#include "app/MdiMain.h"
#include "app/Messages.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/ScreenRegistry.h"
#include "db/Database.h"
#include "db/MasterFileBuilder.h"
#include "db/Settings.h"
#include "invoices/FrmInvoice.h"
#include "projects/FrmJobCard.h"
#include "projects/FrmJobProg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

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
    std::optional<PasswordAnswer> askPassword(QWidget *, const PasswordRequest &) override { return std::nullopt; }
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

// The demo project the pictures show: the one under way with the most work
// logged, so that estimate, progress and charts all have something to show.
struct DemoProject
{
    qint64 jobId = 0;
    QString name;
};

DemoProject projectUnderWay(const QString &master)
{
    DbError error;
    const std::shared_ptr<Database> db = Database::open(master, Settings::databasePassword(), &error);
    DemoProject project;
    if (!db)
        return project;
    project.jobId = db->scalar(QStringLiteral("SELECT Job_ID FROM Job WHERE Job_Complete = 0 ORDER BY "
                                              "(SELECT COUNT(*) FROM Job_Log WHERE Job_Log.Job_ID = Job.Job_ID) DESC, "
                                              "Job_ID LIMIT 1"))
                        .toLongLong();
    project.name = db->scalar(QStringLiteral("SELECT Job_Desc FROM Job WHERE Job_ID = ?"), {project.jobId}).toString();
    return project;
}

// Opens a drop-down list as a click does (screens read some lists afresh
// then) and closes it again.
void openList(QComboBox *box)
{
    QWidget *target = box->lineEdit() ? static_cast<QWidget *>(box->lineEdit()) : box;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    box->hidePopup();
}

// Picks an item of a drop-down list as a user does.
bool pick(QWidget *screen, const char *list, const QString &text)
{
    auto *box = screen->findChild<QComboBox *>(QLatin1String(list));
    if (box)
        openList(box);
    const int index = box ? box->findText(text) : -1;
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    emit box->activated(index);
    return true;
}

// Picks the first item of a drop-down list.
bool pickFirst(QWidget *screen, const char *list)
{
    auto *box = screen->findChild<QComboBox *>(QLatin1String(list));
    if (box)
        openList(box);
    return box && box->count() > 0 && pick(screen, list, box->itemText(0));
}

// How a screen that works on one project is set up before its picture.
using Staging = std::function<bool(QWidget *, const DemoProject &)>;

const QHash<QString, Staging> &stagings()
{
    static const QHash<QString, Staging> table = {
        {QStringLiteral("frmJobCard"),
         [](QWidget *w, const DemoProject &p) {
             auto *card = qobject_cast<FrmJobCard *>(w);
             return card && card->setUpForEdit(p.jobId);
         }},
        {QStringLiteral("frmJobProg"),
         [](QWidget *w, const DemoProject &p) {
             auto *progress = qobject_cast<FrmJobProg *>(w);
             return progress && progress->setUpForProject(p.jobId);
         }},
        {QStringLiteral("frmInvoice"),
         [](QWidget *w, const DemoProject &p) {
             // The work done on the project, ready to issue.
             auto *invoice = qobject_cast<FrmInvoice *>(w);
             auto *make = w->findChild<QPushButton *>(QStringLiteral("cmdMake"));
             if (!invoice || !make || !invoice->setProject(p.jobId))
                 return false;
             make->click();
             return true;
         }},
        {QStringLiteral("frmLEntry"),
         [](QWidget *w, const DemoProject &p) {
             // An entry being typed for the next open task, a little over its
             // estimate, so that the over-run lines show.
             auto *hours = w->findChild<QLineEdit *>(QStringLiteral("txtPJHrs"));
             if (!hours || !pick(w, "dbcPJob", p.name) || !pickFirst(w, "dbcPEmp") || !pickFirst(w, "dbcTask"))
                 return false;
             hours->setText(QStringLiteral("24"));
             return true;
         }},
        {QStringLiteral("frmReport"),
         [](QWidget *w, const DemoProject &p) {
             auto *summary = w->findChild<QRadioButton *>(QStringLiteral("optComp"));
             if (!summary)
                 return false;
             summary->click();
             return pick(w, "dbcJLJob", p.name);
         }},
    };
    return table;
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
    for (const char *folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(folder, scratch.path().toLocal8Bit());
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

    const DemoProject project = projectUnderWay(master);
    if (project.jobId == 0) {
        err << "the demo master file holds no project under way\n";
        ++failures;
    }
    auto shoot = [&](const QString &name, QWidget *screen) {
        if (!screen) {
            err << "screen " << name << " did not open; no picture\n";
            return;
        }
        settle();
        const auto staging = stagings().constFind(name);
        if (staging != stagings().constEnd() && !(*staging)(screen, project)) {
            err << "screen " << name << " could not show the project " << project.name << "\n";
            ++failures;
        }
        settle();
        auto *frame = qobject_cast<QMdiSubWindow *>(screen->parentWidget());
        save(frame ? static_cast<QWidget *>(frame) : screen, name);
        closeScreen(screen);
        settle();
    };
    for (const QString &name : ScreenRegistry::names())
        shoot(name, main.screens()->open(name));
    // The portfolio chart opens from its menu item only.
    const QString portfolio = QStringLiteral("frmPortfolio");
    if (auto *item = main.findChild<QAction *>(QStringLiteral("mnuRepPortfolio")))
        item->trigger();
    shoot(portfolio, main.screens()->find(portfolio));
    // What a first start shows: the location names no file yet.
    Settings::setLocation(scratch.filePath(QStringLiteral("None.mdb")));
    shoot(QStringLiteral("firstRunChoices"), main.offerFirstRunChoices());
    Messages::setPresenter(nullptr);
    Dialogs::setPresenter(nullptr);
    return failures == 0 ? 0 : 1;
}

#include "app/MdiMain.h"

#include "app/BackupCommand.h"
#include "app/Dialogs.h"
#include "app/FirstRunChoices.h"
#include "app/FrmAbout.h"
#include "app/FrmTip.h"
#include "app/HelpWindow.h"
#include "app/LocationCheck.h"
#include "app/PasswordPrompt.h"
#include "app/RoleGate.h"
#include "reports/Reports.h"
#include "app/Messages.h"
#include "app/ProgramFolder.h"
#include "app/ScreenManager.h"
#include "app/StatusNote.h"
#include "field/FieldArrivalsNote.h"
#include "app/WindowMemory.h"
#include "db/Availability.h"
#include "db/Database.h"
#include "db/ServerLocation.h"
#include "db/Settings.h"
#include "db/SharedConnections.h"

#include "ui_MdiMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <utility>

namespace {

std::function<void()> g_endProgram;

void endProgram()
{
    if (g_endProgram)
        g_endProgram();
    else
        QCoreApplication::exit(0);
}

} // namespace

MdiMain::MdiMain(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::MdiMain>())
{
    ProgramFolder::loadResources();
    ui->setupUi(this);
    m_screens = new ScreenManager(ui->mdiArea, this);
    // A screen larger than the area is reached by scrolling, and a screen
    // opened beside a maximised one keeps its own size.
    ui->mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui->mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    m_connectionNote = new QLabel(this);
    m_connectionNote->setObjectName(QStringLiteral("lblConnectionSecurity"));
    m_connectionNote->hide();
    statusBar()->addPermanentWidget(m_connectionNote);
    // F1 works in every window of the program, and gives help on the screen
    // it was pressed in; the menu item and the toolbar open the start page.
    ui->mnuHelpTop->setShortcutContext(Qt::ApplicationShortcut);
    ui->mnuHelpTop->installEventFilter(this);
    addWindowArrangement();
    addExtraActions();
    addServerConnection();
    addFieldLogging();
    for (QMenu *menu : {ui->mnuFile, ui->mnuLog, ui->mnuMaint, ui->mnuRep})
        menu->setToolTipsVisible(true);
    connect(RoleGate::Announcer::instance(), &RoleGate::Announcer::roleKnown, this, &MdiMain::followRole);
    load();
}

// The role of the master project's login, read as the program connects to
// it (at start and whenever the master project changes), before any screen
// opens: the menu and toolbar follow it from the start.  A file is the
// manager's.  A server that cannot be reached now leaves everything offered;
// the screens say why as they open, and the server refuses what the role may
// not do in any case.
void MdiMain::readLoginRole()
{
    const QString location = Settings::location();
    LoginRole role = LoginRole::Manager;
    if (Database::isServerLocation(location)) {
        DbError error;
        // The screens share this connection while it is open; it is let go
        // once the role is read.
        if (const auto db = SharedConnections::open(location, Settings::passwordFor(location), &error, Database::Options()))
            role = db->loginRole();
    }
    followRole(role);
}

// The menu items and toolbar buttons the login's role may not use are
// disabled, saying why; the role each screen's connection reads is
// followed too (a role granted meanwhile).
void MdiMain::followRole(LoginRole role)
{
    using RoleGate::Use;
    const QList<std::tuple<Use, QAction *, QWidget *>> items = {
        {Use::AddProject, ui->mnuFileNewPro, ui->fbtnJobs},
        {Use::LogWork, ui->mnuLogEnt, ui->fbtnEntry},
        {Use::SeeClients, ui->mnuMaintClnt, ui->fbtnClients},
        {Use::SeeBusiness, ui->mnuMaintBus, nullptr},
        {Use::FieldLogging, findChild<QAction *>(QStringLiteral("mnuFileField")), nullptr},
        {Use::BackUp, findChild<QAction *>(QStringLiteral("mnuFileBackup")), nullptr},
        // The portfolio chart sets each project's costs against its quote.
        {Use::SeeCosts, findChild<QAction *>(QStringLiteral("mnuRepPortfolio")), nullptr},
    };
    for (const auto &[use, action, button] : items) {
        RoleGate::follow(role, use, action);
        RoleGate::follow(role, use, button);
    }
}

// File > Connect to a Server: the other way to open a master project, a
// database on the office's server.  The location keeps no password; one
// typed here is kept as that server's password, apart from the master
// file's.  A choice that names no usable server is refused, and the dialog
// is shown again with what was typed.
void MdiMain::addServerConnection()
{
    auto *connect = new QAction(QStringLiteral("Connect to a &Server..."), this);
    connect->setObjectName(QStringLiteral("mnuFileSrv"));
    ui->mnuFile->insertAction(ui->mnuFileNew, connect);
    QObject::connect(connect, &QAction::triggered, this, [this]() {
        ServerChoice asked = ServerChoice::fromLocation(Settings::location());
        for (;;) {
            const std::optional<ServerChoice> chosen = Dialogs::chooseServer(this, asked);
            if (!chosen)
                return;
            const std::optional<ServerChoice::Problem> problem = chosen->problem();
            if (!problem) {
                // The dialog asks for host, port, database and user; the
                // location's other parameters (sslmode, sslrootcert) stay.
                ServerChoice taken = *chosen;
                taken.parameters = asked.parameters;
                const QString location = taken.location();
                if (!taken.password.isEmpty())
                    Settings::setServerPassword(location, taken.password);
                useMasterFile(location);
                return;
            }
            Messages::show(this, Message{problem->text, ServerChoice::problemTitle(), Message::Icon::Warning,
                                         Message::Buttons::Ok});
            asked = *chosen;
        }
    });
}

// File > Field Logging...: the service phones log work through, and the
// status bar's count of the entries that arrived from them.
void MdiMain::addFieldLogging()
{
    auto *field = new QAction(QStringLiteral("Field &Logging\u2026"), this);
    field->setObjectName(QStringLiteral("mnuFileField"));
    ui->mnuFile->insertAction(ui->mnusep2, field);
    connect(field, &QAction::triggered, this, [this]() { m_screens->open(QStringLiteral("frmField")); });
    FieldArrivalsNote::attach(statusBar());
}

// A permanent note in the status bar while the location is a server reached
// over the network without encryption being required: its traffic, login
// included, may be read on the way.
void MdiMain::showConnectionSecurity()
{
    const QString location = Settings::location();
    const QStringList hosts = ServerLocation::hostsReachedWithoutEncryption(location);
    m_connectionNote->setVisible(!hosts.isEmpty());
    if (hosts.isEmpty()) {
        m_connectionNote->clear();
        return;
    }
    const QString mode = ServerLocation::sslMode(location);
    m_connectionNote->setText(mode == QLatin1String("disable")
                                  ? tr("Unencrypted connection to %1").arg(hosts.join(QStringLiteral(", ")))
                                  : tr("Connection to %1 may be unencrypted (sslmode=%2)")
                                        .arg(hosts.join(QStringLiteral(", ")), mode));
}

MdiMain::~MdiMain() = default;

void MdiMain::addExtraActions()
{
    auto *backup = new QAction(QStringLiteral("Back Up Master File\u2026"), this);
    backup->setObjectName(QStringLiteral("mnuFileBackup"));
    ui->mnuFile->insertAction(ui->mnusep3, backup);
    connect(backup, &QAction::triggered, this, [this]() { BackupCommand::run(this); });

    auto *password = new QAction(QStringLiteral("Change Master File Password\u2026"), this);
    password->setObjectName(QStringLiteral("mnuFilePassword"));
    ui->mnuFile->insertAction(ui->mnusep3, password);
    connect(password, &QAction::triggered, this, [this]() { PasswordPrompt::changeMasterFilePassword(this); });

    auto *portfolio = new QAction(QStringLiteral("Portfolio Chart"), this);
    portfolio->setObjectName(QStringLiteral("mnuRepPortfolio"));
    ui->mnuRep->insertAction(ui->mnuSep4, portfolio);
    connect(portfolio, &QAction::triggered, this, [this]() {
        m_screens->open(QStringLiteral("frmPortfolio"));
    });
}

QMdiArea *MdiMain::mdiArea() const
{
    return ui->mdiArea;
}

QAction *MdiMain::logSheetAction() const
{
    return ui->mnuRepLog;
}

QString MdiMain::titleForLocation(const QString &location)
{
    return QStringLiteral("Tallyvane - ") + Database::displayLocation(location);
}

void MdiMain::setEndProgramHandler(std::function<void()> handler)
{
    g_endProgram = std::move(handler);
}

void MdiMain::load()
{
    // A location that cannot be looked at leaves the plain "Tallyvane"
    // caption; otherwise the title shows the location, even a stale one.
    if (LocationCheck::warnIfMissing(nullptr) != LocationCheck::Result::BadName) {
        showLocationInTitle();
        readLoginRole();
    }
}

void MdiMain::showLocationInTitle()
{
    setWindowTitle(titleForLocation(Settings::location()));
    showConnectionSecurity();
}

// Menu items and buttons that open a screen ignore whatever goes wrong while
// it opens: the click then simply does nothing.
QWidget *MdiMain::openScreen(const QString &name)
{
    return m_screens->open(name);
}

void MdiMain::closeEvent(QCloseEvent *event)
{
    WindowMemory::saveMainWindow(this);
    m_screens->saveLayout();
    // The program ends at once, whatever is open, without questions: child
    // windows are not asked to close, they go with the main window.
    event->accept();
    endProgram();
}

FrmTip *MdiMain::showTipOfTheDay()
{
    if (!m_tip)
        m_tip = new FrmTip(this);
    m_tip->show();
    m_tip->raise();
    m_tip->activateWindow();
    return m_tip;
}

FrmAbout *MdiMain::showAbout()
{
    if (!m_about)
        m_about = new FrmAbout(this);
    m_about->showFull();
    return m_about;
}

HelpWindow *MdiMain::showHelp(const QString &screen)
{
    // The program's folder becomes the current folder; File > Open then
    // starts there too.
    QDir::setCurrent(ProgramFolder::path());
    if (!m_help)
        m_help = new HelpWindow(this);
    // Help on a screen stands beside it, so that both can be read.
    if (QWidget *described = screen.isEmpty() ? nullptr : m_screens->find(screen))
        m_help->showBeside(described);
    m_help->showTopic(screen);
    return m_help;
}

QString MdiMain::activeScreenName() const
{
    QWidget *active = QApplication::activeWindow();
    if (!active || active == this) {
        QMdiSubWindow *sub = ui->mdiArea->activeSubWindow();
        return sub && sub->widget() ? sub->widget()->objectName() : QString();
    }
    if (active == m_help)
        return QString();
    return m_screens->find(active->objectName()) == active ? active->objectName() : QString();
}

bool MdiMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->mnuHelpTop && event->type() == QEvent::Shortcut)
        m_helpByKey = true;
    return QMainWindow::eventFilter(watched, event);
}

// File menu

void MdiMain::on_mnuFileOp_triggered()
{
    OpenFileRequest request;
    request.title = QStringLiteral("Open a Project Master File");
    request.folder = QDir::currentPath();
    request.filter = QStringLiteral("(*.mdb)");
    const QString chosen = Dialogs::openFile(this, request);
    if (!chosen.isEmpty())
        useMasterFile(Database::isServerLocation(chosen) ? chosen : QFileInfo(chosen).absoluteFilePath());
    else
        showLocationInTitle();
}

void MdiMain::useMasterFile(const QString &path)
{
    Settings::setLocation(path);
    showLocationInTitle();
    readLoginRole();
    const QString shown = Settings::location();
    StatusNote::tell(tr("Master project file: %1")
                         .arg(Database::isServerLocation(shown) ? Database::displayLocation(shown)
                                                                : QDir::toNativeSeparators(shown)));
    if (QWidget *choices = m_screens->find(QStringLiteral("firstRunChoices")))
        closeScreen(choices);
}

QWidget *MdiMain::offerFirstRunChoices()
{
    const QString location = Settings::location();
    if (Database::isServerLocation(location) || QFileInfo(location).isFile())
        return nullptr;
    return m_screens->show(QStringLiteral("firstRunChoices"), [this]() -> QWidget * {
        return new FirstRunChoices([this](const QString &path) { useMasterFile(path); },
                                   [this] { ui->mnuFileOp->trigger(); });
    });
}

void MdiMain::on_mnuFileNew_triggered()
{
    openScreen(QStringLiteral("frmNewMast"));
}

void MdiMain::on_mnuFileOv_triggered()
{
    openScreen(QStringLiteral("frmOview"));
}

void MdiMain::on_mnuFileNewPro_triggered()
{
    openScreen(QStringLiteral("frmJobCard"));
}

void MdiMain::on_mnuFileEx_triggered()
{
    close();
}

// Log menu

void MdiMain::on_mnuLogEnt_triggered()
{
    openScreen(QStringLiteral("frmLEntry"));
}

void MdiMain::on_mnuLogVw_triggered()
{
    openScreen(QStringLiteral("frmJLog"));
}

void MdiMain::on_mnuLogUT_triggered()
{
    openScreen(QStringLiteral("frmUTasks"));
}

// Maintain menu

void MdiMain::on_mnuMaintClnt_triggered()
{
    // The clients screen always comes up in its normal size.
    if (QWidget *screen = openScreen(QStringLiteral("frmClnt"))) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(screen->parentWidget()))
            sub->showNormal();
        else
            screen->showNormal();
    }
}

void MdiMain::on_mnuMaintEmp_triggered()
{
    openScreen(QStringLiteral("frmEmp"));
}

void MdiMain::on_mnuMainMat_triggered()
{
    openScreen(QStringLiteral("frmMat"));
}

void MdiMain::on_mnuMaintPro_triggered()
{
    openScreen(QStringLiteral("frmJobList"));
}

void MdiMain::on_mnuMaintST_triggered()
{
    openScreen(QStringLiteral("frmSTask"));
}

void MdiMain::on_mnuMaintBus_triggered()
{
    openScreen(QStringLiteral("frmBusiness"));
}

// Reports menu

void MdiMain::on_mnuRepMod_triggered()
{
    openScreen(QStringLiteral("frmReport"));
}

void MdiMain::on_mnuRepLog_triggered()
{
    Reports::printOutOfOfficeLogSheet(this);
}

// Window menu: Close, Cascade, Tile and Close All, then the open child
// windows, the active one checked.  Closing goes through each screen's own
// close, so a screen holding unsaved work can still ask or refuse.

void MdiMain::addWindowArrangement()
{
    auto add = [this](const char *name, const QString &text, auto slot) {
        auto *action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, ui->mdiArea, slot);
        ui->mnuWind->addAction(action);
        return action;
    };
    add("mnuWindClose", tr("Cl&ose"), &QMdiArea::closeActiveSubWindow)
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    add("mnuWindCascade", tr("&Cascade"), &QMdiArea::cascadeSubWindows);
    // Tiling is the screens' own: an even grid over the area.
    auto *tile = new QAction(tr("&Tile"), this);
    tile->setObjectName(QStringLiteral("mnuWindTile"));
    connect(tile, &QAction::triggered, m_screens, &ScreenManager::tile);
    ui->mnuWind->addAction(tile);
    add("mnuWindCloseAll", tr("Close &All"), &QMdiArea::closeAllSubWindows);
    ui->mnuWind->addSeparator()->setObjectName(QStringLiteral("mnuWindSep"));
}

void MdiMain::on_mnuWind_aboutToShow()
{
    qDeleteAll(std::exchange(m_windowList, {}));
    const QList<QMdiSubWindow *> windows = ui->mdiArea->subWindowList(QMdiArea::CreationOrder);
    int number = 0;
    for (QMdiSubWindow *window : windows) {
        ++number;
        QString caption = window->windowTitle();
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString text = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(caption)
                                         : QStringLiteral("%1 %2").arg(number).arg(caption);
        QAction *item = ui->mnuWind->addAction(text);
        m_windowList << item;
        item->setCheckable(true);
        item->setChecked(window == ui->mdiArea->activeSubWindow());
        QPointer<QMdiSubWindow> target(window);
        connect(item, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            ui->mdiArea->setActiveSubWindow(target);
        });
    }
}

// Help menu

void MdiMain::on_mnuHelpTop_triggered()
{
    const bool byKey = std::exchange(m_helpByKey, false);
    showHelp(byKey ? activeScreenName() : QString());
}

void MdiMain::on_mnuhelptip_triggered()
{
    // Opening the tips from the menu turns the tip at start-up off; the user
    // can tick the box again.
    showTipOfTheDay()->setShowAtStartup(false);
}

void MdiMain::on_mnuHelpAb_triggered()
{
    showAbout();
}

// Toolbar: each button does what its menu item does.

void MdiMain::on_fbttnCls_clicked()
{
    ui->mnuFileEx->trigger();
}

void MdiMain::on_fbtnOv_clicked()
{
    ui->mnuFileOv->trigger();
}

void MdiMain::on_fbtnJobs_clicked()
{
    ui->mnuFileNewPro->trigger();
}

void MdiMain::on_fbtnJobList_clicked()
{
    ui->mnuMaintPro->trigger();
}

void MdiMain::on_fbtnEntry_clicked()
{
    ui->mnuLogEnt->trigger();
}

void MdiMain::on_fbtnJLog_clicked()
{
    ui->mnuLogVw->trigger();
}

void MdiMain::on_fbtnEmp_clicked()
{
    ui->mnuMaintEmp->trigger();
}

void MdiMain::on_FlatMat_clicked()
{
    ui->mnuMainMat->trigger();
}

void MdiMain::on_fbtnClients_clicked()
{
    ui->mnuMaintClnt->trigger();
}

void MdiMain::on_fbtnReports_clicked()
{
    ui->mnuRepMod->trigger();
}

void MdiMain::on_fbtnMLog_clicked()
{
    ui->mnuRepLog->trigger();
}

void MdiMain::on_fbtnHelp_clicked()
{
    ui->mnuHelpTop->trigger();
}

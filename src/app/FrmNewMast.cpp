/*
 * Takes a typed name through a chain of checks, then copies the master file in use to it. A click
 * on Save or the Return key resolves the name to one full path, and the checks, the copy and the
 * messages all work on that path. An empty name, a refused one, the master file itself or a
 * declined replacement ends the attempt with the screen still open. Once a copy has been tried,
 * its outcome is reported and the screen closes, whether it succeeded or failed, except when the
 * copy finds that source and target are the same file.
 */
#include "app/FrmNewMast.h"

#include "app/DefaultFolders.h"
#include "app/LocationCheck.h"
#include "app/Messages.h"
#include "app/Refusals.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "db/Settings.h"
#include "ui_FrmNewMast.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kErrorTitle = QStringLiteral(" Database Error!");
const QString kScreenTitle = QStringLiteral(" New Master Project File");

// The reason is appended to a fixed opening sentence, so callers pass complete sentences of their
// own.
void showError(QWidget *parent, const QString &reason)
{
    Message m;
    m.text = QStringLiteral("No new Master Project File was made. ") + reason;
    m.title = kErrorTitle;
    m.icon = Message::Icon::Critical;
    Messages::show(parent, m);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

FrmNewMast::FrmNewMast(QWidget *parent) : QWidget(parent), m_ui(std::make_unique<Ui::FrmNewMast>())
{
    m_ui->setupUi(this);
    BannerLabel::attach(m_ui->Label12);
    // The label's own palette is copied and one colour changed, so its other colours stay as they
    // were.
    QPalette hint = m_ui->Label2->palette();
    hint.setColor(QPalette::WindowText, Qt::blue);
    m_ui->Label2->setPalette(hint);
    // Wide enough for the name of a file in a deep folder; the hint wraps
    // to the same width.
    m_ui->txtNew->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    setProperty("fixedSize", true);

    connect(m_ui->cmdSave, &QPushButton::clicked, this, &FrmNewMast::cmdSaveClicked);
    connect(m_ui->cmdCancel, &QPushButton::clicked, this, &FrmNewMast::cmdCancelClicked);
    connect(m_ui->txtNew, &QLineEdit::returnPressed, this, &FrmNewMast::cmdSaveClicked);
}

// Defined here, where ui_FrmNewMast.h is included: the unique_ptr can only delete Ui::FrmNewMast
// where that type is complete, and the header merely declares it.
FrmNewMast::~FrmNewMast() = default;

FrmNewMast *FrmNewMast::create(QWidget *parent)
{
    auto *screen = new FrmNewMast(parent);
    LocationCheck::warnIfMissing(screen);
    return screen;
}

// With the master file at C:/data/master.mdb, "plan" gives C:/data/plan.mdb, "../old/plan" gives
// C:/old/plan.mdb, and "D:/x/plan" gives D:/x/plan.mdb.
QString FrmNewMast::targetFor(const QString &typed, const QString &location)
{
    const QString name = typed + QStringLiteral(".mdb");
    if (QFileInfo(name).isAbsolute())
        return QDir::cleanPath(name);
    // A name without a folder (or a folder relative to it) is taken beside
    // the master file in use, where the user last chose a file; a server
    // location has no folder, so the documents folder stands in.
    const QString folder = location.isEmpty() || Database::isServerLocation(location)
        ? DefaultFolders::documents()
        : QFileInfo(location).absolutePath();
    return QDir::cleanPath(QDir(folder).filePath(name));
}

bool FrmNewMast::isMasterFileInUse(const QString &target)
{
    const QString location = Settings::location();
    if (Database::isServerLocation(location))
        return false;
    const QFileInfo inUse(location), wanted(target);
    // Both files must exist before the paths are compared: canonicalFilePath() is empty for a
    // missing file, so two missing files would count as the same one. Canonical paths also see
    // through symbolic links and ".." parts, which a comparison of the plain text would miss.
    return inUse.exists() && wanted.exists() && inUse.canonicalFilePath() == wanted.canonicalFilePath();
}

void FrmNewMast::keepTyping()
{
    m_ui->txtNew->setFocus();
    m_ui->txtNew->selectAll();
}

void FrmNewMast::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes again whenever the screen is hidden and shown, so it is placed only the
    // first time and later stays where the user moved it.
    if (!m_placed) {
        m_placed = true;
        placeNearTopCentre(this);
        m_ui->txtNew->setFocus();
    }
}

void FrmNewMast::cmdSaveClicked()
{
    const QString typed = m_ui->txtNew->text();
    // An empty name would make a file called ".mdb": ask for a name instead.
    if (typed.trimmed().isEmpty()) {
        Messages::inform(this, QStringLiteral("Please type a file name for the new Master Project File."), kScreenTitle);
        m_ui->txtNew->setFocus();
        return;
    }
    // Resolved before the checks, because they judge the full path and not the typed text. The
    // order matters too: the question about replacing a file comes last, so it is never asked
    // about the master file in use.
    const QString target = targetFor(typed, Settings::location());
    // A name the copy may not take (a control character, a working file of
    // the engine's): the name stays typed, to be corrected.
    if (const QString refusal = Refusals::copyTargetRefusal(Settings::location(), target); !refusal.isEmpty()) {
        Messages::inform(this, refusal + QStringLiteral(" Please type another name for the new Master Project File."),
                         kScreenTitle);
        Refusals::focusField(m_ui->txtNew);
        return;
    }
    // Copying the master file onto itself would pull the file from under
    // everyone using it: the user types another name.
    if (isMasterFileInUse(target)) {
        tellMasterFileInUse(target);
        return;
    }
    // Another file of that name is replaced only when the user says so.
    if (QFileInfo(target).isFile()
        && !Messages::confirm(this,
                              QStringLiteral("%1 already exists. Do you want to replace it with a copy of the master "
                                             "file in use? Everything in %2 will be lost.")
                                  .arg(native(target), QFileInfo(target).fileName()),
                              kScreenTitle)) {
        // Declining is not cancelling: the screen stays open with the name selected, ready to be
        // typed over.
        keepTyping();
        return;
    }
    // Declared outside the block so that it outlives the wait cursor object, which is destroyed
    // before any message about the outcome appears.
    MasterFileCopy::Result result;
    {
        WaitCursor busy;
        result = MasterFileCopy::copy(Settings::location(), target, Settings::databasePassword(), m_options);
    }
    // The copy makes its own test for the same file, so this can still come up after
    // isMasterFileInUse() said no. It is answered in the same way, and the screen stays open.
    if (result.outcome == MasterFileCopy::Outcome::SameFile) {
        tellMasterFileInUse(target);
        return;
    }
    // Reported before closing, since the message boxes use this screen as their parent.
    report(result, target);
    closeScreen(this);
}

void FrmNewMast::tellMasterFileInUse(const QString &target)
{
    Messages::inform(this,
                     QStringLiteral("%1 is the master file in use. Please type another name for the new "
                                    "Master Project File.").arg(native(target)),
                     kScreenTitle);
    keepTyping();
}

void FrmNewMast::report(const MasterFileCopy::Result &result, const QString &target)
{
    using MasterFileCopy::Outcome;
    const QString folder = QFileInfo(target).absolutePath();
    // There is no default case, so a compiler that checks switches over enums can point out an
    // outcome added later but not handled here. Each case shows one message and returns.
    switch (result.outcome) {
    case Outcome::Copied:
        Messages::inform(this,
                         QStringLiteral("You have successfully set up a new Master Project File!. You must now Open "
                                        "this file to begin using it. Go to Open New Master File.\n\n"
                                        "The new file is %1").arg(native(target)),
                         QStringLiteral(" Database Replication"));
        return;
    case Outcome::SourceInUse: {
        Message m;
        m.text = QStringLiteral(
            "You attempted to copy a database that is open. You must first close any forms before continuing!");
        m.title = kErrorTitle;
        m.icon = Message::Icon::Critical;
        Messages::show(this, m);
        return;
    }
    case Outcome::SourceMissing:
        showError(this, QStringLiteral("The master file in use (%1) could not be found. Use the File Open tool to "
                                       "locate the Database.").arg(native(Settings::location())));
        return;
    case Outcome::SourceUnreadable:
        showError(this, QStringLiteral("The master file in use (%1) is not a master project file, or the database "
                                       "password does not open it.").arg(native(Settings::location())));
        return;
    case Outcome::TargetFolderMissing:
        showError(this, QStringLiteral("The folder %1 does not exist.").arg(native(folder)));
        return;
    case Outcome::TargetRefused:
        showError(this, QStringLiteral("You do not have permission to write %1.").arg(native(target)));
        return;
    case Outcome::TargetIsFolder:
        showError(this, QStringLiteral("%1 is a folder.").arg(native(target)));
        return;
    case Outcome::DiskFull:
        showError(this, QStringLiteral("There is not enough space on the disk for %1.").arg(native(target)));
        return;
    // These outcomes have no wording of their own, so the detail that came with the result is
    // shown. cmdSaveClicked() handles SameFile before it calls report().
    case Outcome::SameFile:
    case Outcome::NotPermitted:
    case Outcome::Failed:
        showError(this, QStringLiteral("Copying to %1 failed: %2").arg(native(target), result.detail));
        return;
    }
}

void FrmNewMast::cmdCancelClicked()
{
    closeScreen(this);
}

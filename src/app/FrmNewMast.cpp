#include "app/FrmNewMast.h"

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

FrmNewMast::~FrmNewMast() = default;

FrmNewMast *FrmNewMast::create(QWidget *parent)
{
    auto *screen = new FrmNewMast(parent);
    LocationCheck::warnIfMissing(screen);
    return screen;
}

QString FrmNewMast::targetFor(const QString &typed)
{
    return QFileInfo(typed + QStringLiteral(".mdb")).absoluteFilePath();
}

void FrmNewMast::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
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
    const QString target = targetFor(typed);
    // A name the copy may not take (a control character, a working file of
    // the engine's): the name stays typed, to be corrected.
    if (const QString refusal = Refusals::copyTargetRefusal(Settings::location(), target); !refusal.isEmpty()) {
        Messages::inform(this, refusal + QStringLiteral(" Please type another name for the new Master Project File."),
                         kScreenTitle);
        Refusals::focusField(m_ui->txtNew);
        return;
    }
    MasterFileCopy::Result result;
    {
        WaitCursor busy;
        result = MasterFileCopy::copy(Settings::location(), target, Settings::databasePassword(), m_options);
    }
    // Copying the master file onto itself would pull the file from under
    // everyone using it: the user types another name.
    if (result.outcome == MasterFileCopy::Outcome::SameFile) {
        Messages::inform(this,
                         QStringLiteral("%1 is the master file in use. Please type another name for the new "
                                        "Master Project File.").arg(native(target)),
                         kScreenTitle);
        m_ui->txtNew->setFocus();
        m_ui->txtNew->selectAll();
        return;
    }
    report(result, target);
    closeScreen(this);
}

void FrmNewMast::report(const MasterFileCopy::Result &result, const QString &target)
{
    using MasterFileCopy::Outcome;
    const QString folder = QFileInfo(target).absolutePath();
    switch (result.outcome) {
    case Outcome::Copied:
        Messages::inform(this,
                         QStringLiteral("You have successfully set up a new Master Project File!. You must now Open "
                                        "this file to begin using it. Go to Open New Master File."),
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
    case Outcome::SameFile:
    case Outcome::Failed:
        showError(this, QStringLiteral("Copying to %1 failed: %2").arg(native(target), result.detail));
        return;
    }
}

void FrmNewMast::cmdCancelClicked()
{
    closeScreen(this);
}

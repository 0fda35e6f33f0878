/*
 * Offers the ways to start when no usable master file is set, and passes the outcome to two
 * callbacks supplied by the owner. The demo and new-file choices copy a shipped file through
 * copyOrTell() and call m_useFile only when the target is ready. Opening an existing file is left
 * wholly to m_openExisting. The widget never changes the location itself; it reads the setting
 * once, in the constructor, to word the introduction.
 */
#include "app/FirstRunChoices.h"

#include "app/DefaultFolders.h"
#include "app/Dialogs.h"
#include "app/LocationCheck.h"
#include "app/Messages.h"
#include "app/ProgramFolder.h"
#include "app/ScreenSupport.h"
#include "db/DataLocation.h"
#include "db/MasterFileCopy.h"
#include "db/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Both callbacks must be callable: they are invoked without a test, and calling an empty
// std::function throws.
FirstRunChoices::FirstRunChoices(std::function<void(const QString &)> useFile, std::function<void()> openExisting,
                                 QWidget *parent)
    : QWidget(parent), m_useFile(std::move(useFile)), m_openExisting(std::move(openExisting))
{
    setObjectName(QStringLiteral("firstRunChoices"));
    setWindowTitle(tr("Getting Started"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(introText(Settings::location()), this);
    intro->setObjectName(QStringLiteral("lblFirstRun"));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // Returns the button so that the caller can adjust it further, as the demo choice does to
    // become the default.
    auto add = [this, layout](const char *name, const QString &text, const QString &hint, void (FirstRunChoices::*slot)()) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        connect(button, &QPushButton::clicked, this, slot);
        layout->addWidget(button);
        return button;
    };
    add("cmdFirstDemo", tr("Open the &Demo File"),
        tr("Try the program on a small business with projects under way"), &FirstRunChoices::openDemo)
        ->setDefault(true);
    add("cmdFirstNew", tr("Create a &New Master File..."),
        tr("Start your own master project file from the shipped template"), &FirstRunChoices::createNew);
    add("cmdFirstOpen", tr("&Open an Existing File..."),
        tr("Use a master project file you already have"), &FirstRunChoices::openExisting);
    layout->addStretch(1);
}

QString FirstRunChoices::introText(const QString &location)
{
    // A location that names a file no longer there (or not readable) is
    // named, so the user knows which file went missing.
    const QString problem = LocationCheck::describe(location);
    // An empty description means there is no fault to report, so the neutral sentence is used;
    // otherwise the fault comes first and the request to choose follows it.
    if (problem.isEmpty())
        return tr("No master project file is set up yet. Choose how to start:");
    return problem + QLatin1Char(' ') + tr("Choose another master project file:");
}

QString FirstRunChoices::demoSource()
{
    return ProgramFolder::file(QStringLiteral("Demo.mdb"));
}

QString FirstRunChoices::templateSource()
{
    return ProgramFolder::file(QStringLiteral("Workbriming.mdb"));
}

QString FirstRunChoices::demoCopyPath()
{
    return QDir(DataLocation::folder()).filePath(QStringLiteral("Demo.mdb"));
}

// True only when the copy succeeded. On failure the user has already been told, so callers just
// return and leave the location as it was.
bool FirstRunChoices::copyOrTell(const QString &source, const QString &target)
{
    // The target's folder may not exist yet, as with the data folder on a first run; mkpath() also
    // succeeds when it is already there.
    QDir().mkpath(QFileInfo(target).absolutePath());
    MasterFileCopy::Result result;
    {
        // The inner block destroys busy as soon as the copy ends, before a message box can open
        // below.
        WaitCursor busy;
        result = MasterFileCopy::copy(source, target, Settings::databasePassword());
    }
    if (result.ok())
        return true;
    const QString why = result.outcome == MasterFileCopy::Outcome::SourceMissing
        ? tr("The file %1 is missing from the program's folder.").arg(QDir::toNativeSeparators(source))
        : tr("The file %1 could not be written (%2).").arg(QDir::toNativeSeparators(target), result.detail);
    Messages::inform(this, why, QStringLiteral(" Getting Started"));
    return false;
}

void FirstRunChoices::openDemo()
{
    const QString target = demoCopyPath();
    // The copy runs only when no file is there yet, so work the user has done in an earlier demo
    // copy is not overwritten.
    if (!QFileInfo(target).isFile() && !copyOrTell(demoSource(), target))
        return;
    m_useFile(target);
}

void FirstRunChoices::createNew()
{
    SaveFileRequest request;
    request.title = tr("New Master Project File");
    request.suggestedPath = QDir(DefaultFolders::documents()).filePath(QStringLiteral("Projects.mdb"));
    request.filters = {QStringLiteral("(*.mdb)")};
    // Only the path is used; with a single filter offered, the filter index says nothing. An empty
    // path means cancelled and ends the method before anything is written.
    QString target = Dialogs::saveFile(this, request).path;
    if (target.isEmpty())
        return;
    // A name without a folder goes where the dialog proposed, never into the
    // process's current folder.
    if (QFileInfo(target).isRelative())
        target = QDir(QFileInfo(request.suggestedPath).absolutePath()).filePath(target);
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".mdb");
    if (!copyOrTell(templateSource(), target))
        return;
    m_useFile(QDir::cleanPath(target));
}

void FirstRunChoices::openExisting()
{
    m_openExisting();
}

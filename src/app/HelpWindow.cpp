#include "app/HelpWindow.h"

#include "app/ProgramFolder.h"
#include "ui_HelpWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::HelpWindow>())
{
    ProgramFolder::loadResources();
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
}

HelpWindow::~HelpWindow() = default;

QString HelpWindow::helpFileName()
{
    return QStringLiteral("Tallyvane.html");
}

void HelpWindow::showDefaultTopic()
{
    const QFileInfo page(QDir::current().filePath(helpFileName()));
    if (page.isFile()) {
        m_file = page.absoluteFilePath();
        ui->txtHelp->setSource(QUrl::fromLocalFile(m_file));
    } else {
        m_file.clear();
        ui->txtHelp->setPlainText(tr("The help file %1 could not be found in %2.")
                                      .arg(helpFileName(), QDir::toNativeSeparators(QDir::currentPath())));
    }
    ui->txtHelp->moveCursor(QTextCursor::Start);
    show();
    raise();
    activateWindow();
}

#include "app/FrmTip.h"

#include "app/Contrast.h"
#include "app/ProgramFolder.h"
#include "db/Settings.h"
#include "ui_FrmTip.h"

#include <QFile>
#include <QRandomGenerator>

FrmTip::FrmTip(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::FrmTip>())
{
    ProgramFolder::loadResources();
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    // The tip's panel is white, its text dark whatever the theme.
    Contrast::makeWhitePanel(ui->Picture1);
    Contrast::makeWhitePanel(ui->lblTipText);

    // The box starts checked; checking a checked box stores nothing.
    ui->chkLoadTipsAtStartup->setChecked(true);

    // QRandomGenerator::global() is seeded from the system when the program
    // starts, so each opening picks independently.
    if (loadTips())
        showRandomTip();
    else
        ui->lblTipText->setText(notFoundText());
    setFixedSize(sizeHint());
}

FrmTip::~FrmTip() = default;

QString FrmTip::tipsFileName()
{
    return QStringLiteral("TIPOFDAY.TXT");
}

QString FrmTip::tipsFilePath()
{
    return ProgramFolder::file(tipsFileName());
}

QString FrmTip::notFoundText()
{
    return QStringLiteral("That the TIPOFDAY.TXT file was not found? ") + QLatin1Char('\n') + QLatin1Char('\n')
           + QStringLiteral("Create a text file named TIPOFDAY.TXT using NotePad with 1 tip per line. ")
           + QStringLiteral("Then place it in the same directory as the application. ");
}

int FrmTip::tipNumber(double r, int count)
{
    const int n = static_cast<int>(r * count + 1);
    return qBound(1, n, count);
}

// Every line is a tip, empty lines included; a final line break does not
// start another tip.  The file is in the system's code page.
bool FrmTip::loadTips()
{
    m_tips.clear();
    QFile file(tipsFilePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return true;
    QList<QByteArray> lines = data.split('\n');
    if (data.endsWith('\n'))
        lines.removeLast();
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        m_tips << QString::fromLocal8Bit(line);
    }
    return true;
}

void FrmTip::showRandomTip()
{
    if (m_tips.isEmpty()) {
        ui->lblTipText->clear();
        return;
    }
    const int n = tipNumber(QRandomGenerator::global()->generateDouble(), int(m_tips.size()));
    ui->lblTipText->setText(m_tips.at(n - 1));
}

void FrmTip::setShowAtStartup(bool show)
{
    ui->chkLoadTipsAtStartup->setChecked(show);
}

void FrmTip::on_chkLoadTipsAtStartup_toggled(bool checked)
{
    Settings::setShowTipsAtStartup(checked);
}

void FrmTip::on_cmdOK_clicked()
{
    close();
}

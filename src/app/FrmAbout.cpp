/*
 * Runs one window in two sizes, short as a splash screen and full as the About box. showShort()
 * and showFull() both set the height first, then centre, then show, because centring depends on
 * the final size. setHeight() hides or reveals the lower part and fixes the window to what
 * remains.
 */
#include "app/FrmAbout.h"

#include "app/Contrast.h"
#include "app/ProgramFolder.h"
#include "ui_FrmAbout.h"

#include <QDesktopServices>
#include <QScreen>
#include <QUrl>

FrmAbout::FrmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::FrmAbout>())
{
    ProgramFolder::loadResources();
    ui->setupUi(this);
    // Closing deletes the object, so it must be created with new, and a plain pointer to it is
    // invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    // A white window, its text dark whatever the theme.
    Contrast::makeWhitePanel(this);

    ui->FreeLink2->setText(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(supportAddress()));
    ui->FreeLink1->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(webAddress()));

    // Loading names the window after the application.
    setWindowTitle(QStringLiteral("About ") + productName());
    setHeight(true);
}

// Defined here, where Ui::FrmAbout is a complete type, as the unique_ptr needs to delete it.
FrmAbout::~FrmAbout() = default;

QString FrmAbout::productName()
{
    return QStringLiteral("Tallyvane");
}

QString FrmAbout::supportAddress()
{
    return QStringLiteral("support@example.com");
}

QString FrmAbout::webAddress()
{
    return QStringLiteral("https://www.example.com/tallyvane/");
}

void FrmAbout::setHeight(bool full)
{
    m_short = !full;
    ui->fraLower->setVisible(full);
    // As wide as the banner; as high as the visible part needs.
    layout()->activate();
    // A banner 300 pixels wide still gives a width of 360; one of 500 gives 500.
    const int width = qMax(ui->Picture1->pixmap().width(), 360);
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setFixedSize(width, height);
}

void FrmAbout::centreOnScreen()
{
    QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = frameGeometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void FrmAbout::showShort()
{
    setHeight(false);
    centreOnScreen();
    show();
}

void FrmAbout::showFull()
{
    setHeight(true);
    centreOnScreen();
    show();
    // The window is not modal and may already be open behind others, where show() alone would not
    // bring it forward.
    raise();
    activateWindow();
}

void FrmAbout::on_cmdOK_clicked()
{
    close();
}

// The links go to the desktop's own handlers: the web browser and the e-mail
// program.
void FrmAbout::on_FreeLink1_linkActivated(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void FrmAbout::on_FreeLink2_linkActivated(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}

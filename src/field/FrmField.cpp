/*
 * Puts the shared field service behind a small screen. The buttons ask FieldServiceHost to start
 * or stop it, and the host's signals bring the labels, the QR code and the enabled buttons up to
 * date through showState. The screen keeps no running state of its own: it asks the host afresh,
 * and nothing here stops the service when the screen closes.
 */
#include "field/FrmField.h"

#include "app/Messages.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "db/Settings.h"
#include "field/FieldQr.h"
#include "field/FieldServiceHost.h"
#include "ui_FrmField.h"

#include <QPixmap>

namespace {
const QString kTitle = QStringLiteral(" Field Logging");
}

FrmField::FrmField(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmField)
{
    m_ui->setupUi(this);
    BannerLabel::attach(m_ui->Label12);
    FieldServiceHost *host = FieldServiceHost::instance();
    if (!host->listen().isEmpty())
        m_ui->txtListen->setText(host->listen());
    connect(m_ui->cmdStart, &QPushButton::clicked, this, &FrmField::cmdStartClicked);
    connect(m_ui->cmdStop, &QPushButton::clicked, this, &FrmField::cmdStopClicked);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, &FrmField::cmdCloseClicked);
    connect(host, &FieldServiceHost::stateChanged, this, &FrmField::showState);
    connect(host, &FieldServiceHost::entryArrived, this, &FrmField::showState);
    // The service may already be running when the screen opens, so the state is read once here
    // without waiting for a signal.
    showState();
}

FrmField::~FrmField()
{
    delete m_ui;
}

FrmField *FrmField::create(QWidget *parent)
{
    return new FrmField(parent);
}

void FrmField::showState()
{
    // A null service means stopped, and each value below has its own fallback for that.
    const FieldService *service = FieldServiceHost::instance()->service();
    m_ui->lblState->setText(service ? tr("Running") : tr("Stopped"));
    m_ui->lblAddress->setText(service ? service->address() : QString());
    m_ui->lblFingerprint->setText(service ? QStringLiteral("SHA-256 %1").arg(service->fingerprint()) : QString());
    m_ui->lblArrived->setText(service ? QString::number(service->entriesStored()) : QStringLiteral("0"));
    const QImage qr = service ? FieldQr::image(service->address(), 5) : QImage();
    m_ui->lblQr->setPixmap(qr.isNull() ? QPixmap() : QPixmap::fromImage(qr));
    m_ui->cmdStart->setEnabled(!service);
    m_ui->cmdStop->setEnabled(service != nullptr);
    m_ui->txtListen->setEnabled(!service);
}

void FrmField::cmdStartClicked()
{
    const QString listen = m_ui->txtListen->text().trimmed();
    const int colon = listen.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535) {
        Messages::inform(this, QStringLiteral("Enter the address and port to listen on, such as 0.0.0.0:8443."), kTitle);
        m_ui->txtListen->setFocus();
        return;
    }
    FieldService::Options options;
    options.location = Settings::location();
    options.password = Settings::passwordFor(options.location);
    options.host = listen.left(colon);
    options.port = port;
    QString problem;
    WaitCursor busy;
    if (!FieldServiceHost::instance()->start(options, &problem))
        Messages::inform(this, QStringLiteral("Field logging could not start: %1").arg(problem), kTitle);
}

void FrmField::cmdStopClicked()
{
    FieldServiceHost::instance()->stop();
}

void FrmField::cmdCloseClicked()
{
    closeScreen(this);
}

/*
 * Edits the stored business details on one screen. Opening it loads them into the fields; Save
 * reads the fields back through typed, which also checks them, and closes the screen once they are
 * stored. The logo has no text field, so m_logo carries it between loading, choosing, clearing and
 * saving. Nothing reaches the database before Save.
 */
#include "invoices/FrmBusiness.h"

#include "app/Dialogs.h"
#include "app/Messages.h"
#include "app/Refusals.h"
#include "app/RoleGate.h"
#include "db/Database.h"
#include "app/ScreenManager.h"
#include "app/ScreenSupport.h"
#include "db/Formatting.h"
#include "ui_FrmBusiness.h"

#include <QFile>
#include <QPixmap>

namespace {
const QString SaveTitle = QStringLiteral(" Unable to Save");
}

FrmBusiness::FrmBusiness(QWidget *parent) : QWidget(parent), m_ui(new Ui::FrmBusiness)
{
    m_ui->setupUi(this);
    BannerLabel::attach(m_ui->Label12);
    connect(m_ui->cmdSave, &QPushButton::clicked, this, &FrmBusiness::cmdSaveClicked);
    connect(m_ui->cmdLogo, &QPushButton::clicked, this, &FrmBusiness::cmdLogoClicked);
    connect(m_ui->cmdClearLogo, &QPushButton::clicked, this, &FrmBusiness::cmdClearLogoClicked);
    connect(m_ui->cmdClose, &QPushButton::clicked, this, [this] { closeScreen(this); });
}

FrmBusiness::~FrmBusiness()
{
    delete m_ui;
}

// Gives a screen that is already filled, or null when the database or the details could not be
// had; the half-made screen is deleted here, so the caller has nothing to clean up.
FrmBusiness *FrmBusiness::create()
{
    auto *screen = new FrmBusiness;
    if (!screen->open()) {
        delete screen;
        return nullptr;
    }
    return screen;
}

// Sets m_db, which saving relies on, so it must succeed before the screen is used. A master
// without stored details is no failure: load then gives the defaults.
bool FrmBusiness::open()
{
    m_db = openScreenDatabase(this, {});
    if (!m_db)
        return false;
    WaitCursor busy;
    DbError error;
    const auto details = BusinessDetails::load(*m_db, &error);
    if (!details) {
        Refusals::report(this, error, QStringLiteral(" Business Details"),
                         QStringLiteral("The business details could not be read (%1)."));
        return false;
    }
    show(*details);
    // The details are the manager's to change.
    RoleGate::gate(m_db->loginRole(), RoleGate::Use::ChangeBusiness, {m_ui->cmdLogo, m_ui->cmdClearLogo, m_ui->cmdSave});
    return true;
}

// Fills the fields and does not make the screen visible. The name hides QWidget::show inside this
// class, so a plain show() does not compile here.
void FrmBusiness::show(const BusinessDetails &d)
{
    m_ui->txtBusName->setText(d.name);
    m_ui->txtBusAddress->setPlainText(d.address);
    m_ui->txtBusPhone->setText(d.phone);
    m_ui->txtBusEmail->setText(d.email);
    m_ui->cmbTaxRegLabel->setCurrentText(d.taxRegLabel);
    m_ui->txtTaxRegNo->setText(d.taxRegNumber);
    m_ui->txtTaxName->setText(d.taxName);
    m_ui->txtTaxRate->setText(Formatting::generalNumber(InvoiceMath::percentOf(d.taxRate)));
    m_ui->txtPayTerms->setText(QString::number(d.paymentTermsDays));
    m_ui->txtPayInstr->setPlainText(d.paymentInstructions);
    m_ui->txtPrefix->setText(d.numberPrefix);
    m_ui->txtNextNo->setText(QString::number(d.nextNumber));
    m_logo = d.logo;
    showLogo();
}

// The picture is scaled for the label alone; m_logo keeps the bytes that will be saved. Bytes that
// do not decode are shown as no logo, though they stay in m_logo.
void FrmBusiness::showLogo()
{
    QPixmap pixmap;
    if (!m_logo.isEmpty() && pixmap.loadFromData(m_logo)) {
        m_ui->lblLogoImage->setPixmap(pixmap.scaled(m_ui->lblLogoImage->minimumSize(), Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation));
    } else {
        m_ui->lblLogoImage->setPixmap(QPixmap());
        m_ui->lblLogoImage->setText(QStringLiteral("(no logo)"));
    }
}

// Both pointers must be valid, since a failure writes through them; they are left alone on
// success. Every detail has to be filled in here, because save replaces the whole row.
std::optional<BusinessDetails> FrmBusiness::typed(QString *refusal, QWidget **field) const
{
    BusinessDetails d;
    d.name = m_ui->txtBusName->text().trimmed();
    d.address = m_ui->txtBusAddress->toPlainText();
    d.phone = m_ui->txtBusPhone->text();
    d.email = m_ui->txtBusEmail->text();
    d.taxRegLabel = m_ui->cmbTaxRegLabel->currentText();
    d.taxRegNumber = m_ui->txtTaxRegNo->text();
    d.taxName = m_ui->txtTaxName->text();
    d.paymentInstructions = m_ui->txtPayInstr->toPlainText();
    d.numberPrefix = m_ui->txtPrefix->text();
    d.logo = m_logo;
    // Two steps can fail, reading the number and turning it into a rate, and both end as an empty
    // rate.
    const auto rateNumber = Formatting::parseNumber(m_ui->txtTaxRate->text());
    const auto rate = rateNumber ? InvoiceMath::rateFromPercent(*rateNumber) : std::nullopt;
    bool termsOk = false, nextOk = false;
    d.paymentTermsDays = m_ui->txtPayTerms->text().trimmed().toInt(&termsOk);
    d.nextNumber = m_ui->txtNextNo->text().trimmed().toLongLong(&nextOk);
    auto fail = [&](QWidget *w, const QString &text) -> std::optional<BusinessDetails> {
        *refusal = text;
        *field = w;
        return std::nullopt;
    };
    // Numbers that could not be read are refused before the other rules are asked, so a rate of
    // "abc" is reported ahead of a missing name. The ranges are left to refusal: terms of 400 read
    // well here and are turned down there.
    if (!rate)
        return fail(m_ui->txtTaxRate, InvoiceTexts::badTaxRate());
    d.taxRate = *rate;
    if (!termsOk)
        return fail(m_ui->txtPayTerms, InvoiceTexts::badTerms());
    if (!nextOk)
        return fail(m_ui->txtNextNo, InvoiceTexts::badNextNumber());
    QString which;
    const QString why = d.refusal(&which);
    if (!why.isEmpty()) {
        // Turns the name refusal gave into the widget to focus; what is left over is the logo,
        // whose button stands in for a field. The casts give the line edits and the button a
        // common pointer type.
        QWidget *w = which == QLatin1String("name") ? static_cast<QWidget *>(m_ui->txtBusName)
            : which == QLatin1String("rate")        ? m_ui->txtTaxRate
            : which == QLatin1String("terms")       ? m_ui->txtPayTerms
            : which == QLatin1String("next")        ? m_ui->txtNextNo
                                                     : static_cast<QWidget *>(m_ui->cmdLogo);
        return fail(w, why);
    }
    return d;
}

void FrmBusiness::cmdSaveClicked()
{
    QString why;
    QWidget *field = nullptr;
    const auto d = typed(&why, &field);
    if (!d) {
        Messages::inform(this, why, SaveTitle);
        Refusals::focusField(field);
        return;
    }
    WaitCursor busy;
    DbError error;
    // On failure the screen stays open with what was typed, so the user can try again.
    if (!d->save(*m_db, &error)) {
        Refusals::report(this, error, SaveTitle, QStringLiteral("The business details could not be saved (%1). Nothing was changed."));
        return;
    }
    closeScreen(this);
}

void FrmBusiness::cmdLogoClicked()
{
    OpenFileRequest request;
    request.title = QStringLiteral("Choose the Logo");
    request.filter = QStringLiteral("Images (*.png *.jpg *.jpeg)");
    const QString path = Dialogs::openFile(this, request);
    if (path.isEmpty())
        return;
    QFile file(path);
    // Reads at most 16 * 1024 * 1024 = 16777216 bytes, however large the chosen file is. A file
    // that cannot be opened ends in the same message as one that is not an image.
    const auto scaled = file.open(QIODevice::ReadOnly) ? BusinessDetails::scaledLogo(file.read(16 * 1024 * 1024))
                                                       : std::nullopt;
    if (!scaled) {
        Messages::inform(this, InvoiceTexts::logoNotImage(), QStringLiteral(" Logo"));
        return;
    }
    // Replaced only after the new image was read and scaled, so a refused file leaves the former
    // logo in place.
    m_logo = *scaled;
    showLogo();
}

void FrmBusiness::cmdClearLogoClicked()
{
    // An empty array is what save stores as a null logo.
    m_logo.clear();
    showLogo();
}

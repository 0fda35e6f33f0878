/*
 * Shows a freshly made access code and runs the conversation that leads to it. offer() looks the
 * labourer up again, asks whether to make a code and, if that is declined and a code exists,
 * whether to revoke it. FieldAccess::issue() has already stored the new hash by the time the
 * dialog opens, so closing the dialog undoes nothing. The dialog itself holds only the code and
 * never touches the database.
 */
#include "field/FieldAccessDialog.h"

#include "app/Messages.h"
#include "app/Refusals.h"
#include "db/Database.h"
#include "field/FieldAccess.h"
#include "field/FieldQr.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral(" Field Access");
}

FieldAccessDialog::FieldAccessDialog(const QString &labourer, const QString &code, QWidget *parent)
    : QDialog(parent), m_code(code)
{
    setObjectName(QStringLiteral("dlgFieldAccess"));
    setWindowTitle(QStringLiteral("Field Access"));
    // offer() creates the dialog with new and keeps no pointer to it, so closing has to free it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("The field access code of %1 is shown only now. Give it to them, or let "
                                            "them scan it; it replaces any earlier code.").arg(labourer.toHtmlEscaped()),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *text = new QLabel(code, this);
    text->setObjectName(QStringLiteral("lblCode"));
    // Lets the code be selected and copied with the mouse.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = text->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    big.setFamily(QStringLiteral("monospace"));
    text->setFont(big);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto *qr = new QLabel(this);
    qr->setObjectName(QStringLiteral("lblCodeQr"));
    qr->setAlignment(Qt::AlignCenter);
    // The QR code is made from the same string as the label, dashes included;
    // FieldAccess::normalised() drops them when the code is checked.
    qr->setPixmap(QPixmap::fromImage(FieldQr::image(code, 6)));
    layout->addWidget(qr);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a button box, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

void FieldAccessDialog::offer(QWidget *screen, const std::shared_ptr<Database> &db, const QString &labourer)
{
    if (!db || labourer.isEmpty()) {
        Messages::inform(screen, QStringLiteral("Choose a labourer in the list first."), kTitle);
        return;
    }
    DbError error;
    const auto found = FieldAccess::findLabourer(*db, labourer, &error);
    // An empty result has two causes: error is set when the read failed, and unset when the name
    // has gone from the list since the screen was filled.
    if (!found) {
        Messages::inform(screen, error ? Refusals::text(error, QStringLiteral("The labourer could not be read (%1)."))
                                       : QStringLiteral("%1 is no longer in the Labour list.").arg(labourer),
                         kTitle);
        return;
    }
    // Decides both the wording of the question and whether revoking is offered after a no.
    const bool has = FieldAccess::hasCode(*db, *found);
    const QString question = has
        ? QStringLiteral("Make a new field access code for %1? Their present code stops working.").arg(found->name)
        : QStringLiteral("Make a field access code for %1, so that they can log work from a phone?").arg(found->name);
    if (Messages::ask(screen, question, kTitle)) {
        const QString code = FieldAccess::issue(*db, *found, &error);
        if (code.isEmpty()) {
            Messages::inform(screen, Refusals::text(error, QStringLiteral("No access code could be made (%1).")), kTitle);
            return;
        }
        auto *dialog = new FieldAccessDialog(found->name, code, screen);
        // show() returns at once, and with the screen as parent the dialog goes when the screen is
        // destroyed.
        dialog->show();
        return;
    }
    // Declining with no code in place leaves nothing to revoke.
    if (!has)
        return;
    if (!Messages::confirm(screen, QStringLiteral("Revoke the field access code of %1? Their phone can then no longer log work.")
                                       .arg(found->name),
                           kTitle))
        return;
    if (!FieldAccess::revoke(*db, *found, &error))
        Messages::inform(screen, Refusals::text(error, QStringLiteral("The access code could not be revoked (%1).")), kTitle);
    else
        Messages::inform(screen, QStringLiteral("The field access code of %1 is revoked.").arg(found->name), kTitle);
}

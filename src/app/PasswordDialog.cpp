/*
 * Asks for a password in a modal dialog built afresh for each call. The request picks one of two
 * forms: a single field with a remember box, or two fields that must match. OK runs the checks
 * first and closes the dialog only when they pass, so once exec reports acceptance the fields hold
 * an entry that passed them.
 */
#include "app/PasswordDialog.h"

#include "app/Messages.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit *passwordField(QDialog *dialog, const QString &name)
{
    auto *field = new QLineEdit(dialog);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    return field;
}

} // namespace

std::optional<PasswordAnswer> askPasswordInDialog(QWidget *parent, const PasswordRequest &request)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgPassword"));
    dialog.setWindowTitle(request.title);
    auto *form = new QFormLayout(&dialog);
    auto *prompt = new QLabel(request.prompt, &dialog);
    prompt->setWordWrap(true);
    form->addRow(prompt);
    QLineEdit *password = passwordField(&dialog, QStringLiteral("txtPassword"));
    form->addRow(request.newPassword ? QStringLiteral("New password:") : QStringLiteral("Password:"), password);
    // One of these two is created and the other stays null, which tells the code below which form
    // is shown.
    QLineEdit *again = nullptr;
    QCheckBox *remember = nullptr;
    if (request.newPassword) {
        again = passwordField(&dialog, QStringLiteral("txtPasswordAgain"));
        form->addRow(QStringLiteral("Type it again:"), again);
    } else {
        remember = new QCheckBox(QStringLiteral("Remember this password on this computer"), &dialog);
        remember->setObjectName(QStringLiteral("chkRemember"));
        form->addRow(remember);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK does not lead straight to accept: an early return here leaves the dialog open with the
    // typed text.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (password->text().isEmpty()) {
            Messages::inform(&dialog, QStringLiteral("Please type the password."), request.title);
            password->setFocus();
            return;
        }
        // The comparison is exact, so "Abc" and "abc" differ; the second entry is selected so that
        // typing replaces it.
        if (again && again->text() != password->text()) {
            Messages::inform(&dialog, QStringLiteral("The two passwords differ. Please type the new password twice."),
                             request.title);
            again->selectAll();
            again->setFocus();
            return;
        }
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // With a new password there is no box, so remember comes back false.
    return PasswordAnswer{password->text(), remember && remember->isChecked()};
}

#pragma once

#include <QDialog>
#include <memory>

class QWidget;

// The one showing of a labourer's new field access code: as text to type
// and as a QR code to scan.  Not modal, so the Labour screen stays usable.
class FieldAccessDialog : public QDialog
{
    Q_OBJECT

public:
    FieldAccessDialog(const QString &labourer, const QString &code, QWidget *parent = nullptr);
    QString code() const { return m_code; }

    // Field access... on the Labour screen for the labourer named: asks
    // whether to make a new code (replacing any earlier one) and shows it,
    // or else whether to revoke the code the labourer has.  db is the
    // screen's connection.
    static void offer(QWidget *screen, const std::shared_ptr<class Database> &db, const QString &labourer);

private:
    QString m_code;
};

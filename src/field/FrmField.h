#pragma once

#include <QWidget>

namespace Ui { class FrmField; }

// File > Field Logging...: starts and stops the field service inside the
// program against the master project in use, and shows where phones reach
// it (address and a QR code of it), whether it runs, the fingerprint of its
// certificate for phones to check, and how many entries it stored.
class FrmField : public QWidget
{
    Q_OBJECT

public:
    explicit FrmField(QWidget *parent = nullptr);
    ~FrmField() override;
    static FrmField *create(QWidget *parent = nullptr);
    Ui::FrmField *ui() const { return m_ui; }

private slots:
    void cmdStartClicked();
    void cmdStopClicked();
    void cmdCloseClicked();
    void showState();

private:
    Ui::FrmField *m_ui;
};

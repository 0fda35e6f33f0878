#pragma once

#include "invoices/BusinessDetails.h"

#include <QWidget>
#include <memory>

class Database;
namespace Ui { class FrmBusiness; }

// Maintain > Business Details: the business's own details that every
// invoice carries, its tax, and the numbering of invoices.
class FrmBusiness : public QWidget
{
    Q_OBJECT

public:
    explicit FrmBusiness(QWidget *parent = nullptr);
    ~FrmBusiness() override;

    static FrmBusiness *create();
    bool open();
    Ui::FrmBusiness *ui() const { return m_ui; }

    // The details as typed; nullopt when a number cannot be read (the
    // refusal is shown and its field focused).
    std::optional<BusinessDetails> typed(QString *refusal, QWidget **field) const;

private slots:
    void cmdSaveClicked();
    void cmdLogoClicked();
    void cmdClearLogoClicked();

private:
    void show(const BusinessDetails &d);
    void showLogo();

    Ui::FrmBusiness *m_ui;
    std::shared_ptr<Database> m_db;
    QByteArray m_logo;
};

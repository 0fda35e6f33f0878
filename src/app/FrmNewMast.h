#pragma once

#include "db/Database.h"
#include "db/MasterFileCopy.h"

#include <QWidget>
#include <memory>

namespace Ui {
class FrmNewMast;
}

// New Master Project File: copies the master file in use to a name the user
// types, asking first (No by default) before it replaces another file.  The new file keeps the tables, rows and password of the one it was
// made from; it is not opened (File > Open does that), and the location
// setting stays as it was.
class FrmNewMast : public QWidget
{
    Q_OBJECT

public:
    explicit FrmNewMast(QWidget *parent = nullptr);
    ~FrmNewMast() override;

    // Makes the screen and runs its opening: the missing-file message when no
    // file is at the location.  The screen opens in every case.
    static FrmNewMast *create(QWidget *parent = nullptr);

    // The file a typed name stands for: the name followed by ".mdb"; a bare
    // name (or a relative path) is taken in the folder of the master file at
    // location, a full path as it is.
    static QString targetFor(const QString &typed, const QString &location);

    // How long the copy waits for another workstation's write to finish.
    void setCopyOptions(const Database::Options &options) { m_options = options; }

    Ui::FrmNewMast *ui() const { return m_ui.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void cmdSaveClicked();
    void cmdCancelClicked();

private:
    void report(const MasterFileCopy::Result &result, const QString &target);
    static bool isMasterFileInUse(const QString &target);
    void tellMasterFileInUse(const QString &target);
    // The name stays typed, selected, for the user to change.
    void keepTyping();

    std::unique_ptr<Ui::FrmNewMast> m_ui;
    Database::Options m_options;
    bool m_placed = false;
};

#pragma once

#include "app/FrmAbout.h"
#include "app/FrmTip.h"
#include "app/HelpWindow.h"
#include "db/LoginRole.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QMdiArea;
class ScreenManager;

namespace Ui {
class MdiMain;
}

// The main window: a frame holding every other screen as a child window,
// with the menu bar and the toolbar from which they are opened.  Its title
// shows the master project file in use.  Closing it ends the program.
class MdiMain : public QMainWindow
{
    Q_OBJECT

public:
    // Loading checks the location setting (with its message when no file is
    // there) and sets the title.
    explicit MdiMain(QWidget *parent = nullptr);
    ~MdiMain() override;

    ScreenManager *screens() const { return m_screens; }
    QMdiArea *mdiArea() const;

    // The single Tip of the Day window, opened or brought forward.
    FrmTip *showTipOfTheDay();
    FrmTip *tipWindow() const { return m_tip; }
    // The About box at its full height, opened or brought forward.
    FrmAbout *showAbout();
    FrmAbout *aboutWindow() const { return m_about; }
    // The help window at its start page, or at the page of a screen; the
    // program's folder becomes the current folder first.
    HelpWindow *showHelp(const QString &screen = QString());
    // The screen F1 gives help on: the active child window's, or the active
    // window of its own (the completed tasks log); empty for none.
    QString activeScreenName() const;
    HelpWindow *helpWindow() const { return m_help; }

    // "Print Out-Of-Office Log Sheet": the one action every button that
    // prints the log sheet triggers.
    QAction *logSheetAction() const;

    // When the location names no file: the three ways to start, shown as a
    // child window (null when a file is there).
    QWidget *offerFirstRunChoices();
    // Sets the location to a master file, as File > Open does, and shows it.
    void useMasterFile(const QString &path);

    // "Tallyvane - " and the location as the store holds it now.
    static QString titleForLocation(const QString &location);

    // What ending the program does: by default the event loop stops at once.
    // Tests put their own handler here; null restores the default.
    static void setEndProgramHandler(std::function<void()> handler);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_mnuFileOp_triggered();
    void on_mnuFileNew_triggered();
    void on_mnuFileOv_triggered();
    void on_mnuFileNewPro_triggered();
    void on_mnuFileEx_triggered();
    void on_mnuLogEnt_triggered();
    void on_mnuLogVw_triggered();
    void on_mnuLogUT_triggered();
    void on_mnuMaintClnt_triggered();
    void on_mnuMaintEmp_triggered();
    void on_mnuMainMat_triggered();
    void on_mnuMaintPro_triggered();
    void on_mnuMaintST_triggered();
    void on_mnuMaintBus_triggered();
    void on_mnuRepMod_triggered();
    void on_mnuRepLog_triggered();
    void on_mnuWind_aboutToShow();
    void on_mnuHelpTop_triggered();
    void on_mnuhelptip_triggered();
    void on_mnuHelpAb_triggered();

    void on_fbttnCls_clicked();
    void on_fbtnOv_clicked();
    void on_fbtnJobs_clicked();
    void on_fbtnJobList_clicked();
    void on_fbtnEntry_clicked();
    void on_fbtnJLog_clicked();
    void on_fbtnEmp_clicked();
    void on_FlatMat_clicked();
    void on_fbtnClients_clicked();
    void on_fbtnReports_clicked();
    void on_fbtnMLog_clicked();
    void on_fbtnHelp_clicked();

private:
    void load();
    void addWindowArrangement();
    // Menu items beside the ones of the menu bar's form: backups, charts.
    void addExtraActions();
    void addServerConnection();
    void addFieldLogging();
    void followRole(LoginRole role);
    void readLoginRole();
    void showLocationInTitle();
    void showConnectionSecurity();
    QWidget *openScreen(const QString &name);

    std::unique_ptr<Ui::MdiMain> ui;
    ScreenManager *m_screens = nullptr;
    QPointer<FrmTip> m_tip;
    QPointer<FrmAbout> m_about;
    QPointer<HelpWindow> m_help;
    bool m_helpByKey = false;  // Help Topics reached by its F1 key
    QList<QAction *> m_windowList;  // the Window menu's list of open screens
    QLabel *m_connectionNote = nullptr;  // an unencrypted server connection, named
};

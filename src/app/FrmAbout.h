#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmAbout;
}

// The About window.  It serves twice: as the splash screen at start-up,
// showing only its upper part (banner, version, description), and as the
// About box from the Help menu at its full height with the two links and OK.
class FrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit FrmAbout(QWidget *parent = nullptr);
    ~FrmAbout() override;

    // Upper part only: the splash screen.
    void showShort();
    // Every control: the About box.
    void showFull();
    bool isShort() const { return m_short; }

    static QString productName();
    static QString supportAddress();
    static QString webAddress();

private slots:
    void on_cmdOK_clicked();
    void on_FreeLink1_linkActivated(const QString &link);
    void on_FreeLink2_linkActivated(const QString &link);

private:
    void setHeight(bool full);
    void centreOnScreen();

    std::unique_ptr<Ui::FrmAbout> ui;
    bool m_short = false;
};

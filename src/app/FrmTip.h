#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class FrmTip;
}

// The Tip of the Day: one tip picked at random from the tips file beside the
// program, and the choice of whether a tip is shown at every start.
class FrmTip : public QDialog
{
    Q_OBJECT

public:
    // Opening: the box is checked, the tips file is read and one tip shown.
    explicit FrmTip(QWidget *parent = nullptr);
    ~FrmTip() override;

    // Checks or clears "Show Tip at Startup" as the user would; the setting
    // follows.
    void setShowAtStartup(bool show);

    // The tips read at opening, first line first.
    QStringList tips() const { return m_tips; }

    // Which tip (1..count) a random number 0 <= r < 1 chooses.
    static int tipNumber(double r, int count);
    static QString tipsFileName();
    static QString tipsFilePath();
    // What the window says when there is no tips file.
    static QString notFoundText();

private slots:
    void on_chkLoadTipsAtStartup_toggled(bool checked);
    void on_cmdOK_clicked();

private:
    bool loadTips();
    void showRandomTip();

    std::unique_ptr<Ui::FrmTip> ui;
    QStringList m_tips;
};

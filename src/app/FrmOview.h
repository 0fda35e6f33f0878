#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

// The Overview: the whole system as a flow chart of flat buttons, project
// administration on the left, tracking on the right and the master lists
// along the bottom.  Each button closes the Overview and opens the screen it
// names; resting the pointer on some buttons shows short labels of what can
// be done there.  It reads no data.
//
// Everything is laid out by layouts and the connector lines are painted
// between the buttons wherever they are, so the chart follows the font size
// and the window's size.
class FrmOview : public QWidget
{
    Q_OBJECT

public:
    explicit FrmOview(QWidget *parent = nullptr);
    ~FrmOview() override;

    static FrmOview *create(QWidget *parent = nullptr) { return new FrmOview(parent); }

    // The buttons, their hint labels and what each opens, by name.
    QToolButton *button(const QString &name) const { return m_buttons.value(name); }
    QLabel *hintLabel(const QString &name) const { return m_hints.value(name); }
    QStringList visibleHints() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildChart();
    QToolButton *makeButton(const char *name, const char *caption, const char *toolTip, const char *icon);
    QLabel *makeBanner(const char *name, const char *text);
    QWidget *makeHintColumn(const QList<const char *> &labels);
    void pointerOver(const QString &button);
    void buttonClicked(const QString &button);

    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QLabel *> m_hints;
    QWidget *m_bar = nullptr;         // the row where the three branches meet
    QLabel *m_complete = nullptr;     // "Complete Project"
    bool m_placed = false;
};

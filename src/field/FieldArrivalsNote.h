#pragma once

#include <QDateTime>
#include <QLabel>

class QStatusBar;

// The main window's note of the entries that arrived from phones since the
// program started: counted in the master project in use (so entries the
// headless service stored count too) every half minute and whenever the
// program's own service stores one.  Hidden while none arrived.
class FieldArrivalsNote : public QLabel
{
    Q_OBJECT

public:
    static FieldArrivalsNote *attach(QStatusBar *bar);
    qint64 arrived() const { return m_arrived; }

public slots:
    void recount();

private:
    explicit FieldArrivalsNote(QWidget *parent);
    QDateTime m_since;
    qint64 m_arrived = 0;
};

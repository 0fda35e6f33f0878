/*
 * Keeps a status bar label with the number of field entries since the label was made; a timer and
 * the field service's entryArrived signal both lead to recount().
 */
#include "field/FieldArrivalsNote.h"

#include "db/Database.h"
#include "db/Settings.h"
#include "field/FieldEntries.h"
#include "field/FieldServiceHost.h"

#include <QStatusBar>
#include <QTimer>

FieldArrivalsNote::FieldArrivalsNote(QWidget *parent)
    : QLabel(parent), m_since(QDateTime::currentDateTimeUtc())
{
    setObjectName(QStringLiteral("lblFieldEntries"));
    hide();
    auto *timer = new QTimer(this);
    timer->setInterval(30 * 1000);
    connect(timer, &QTimer::timeout, this, &FieldArrivalsNote::recount);
    timer->start();
    connect(FieldServiceHost::instance(), &FieldServiceHost::entryArrived, this, &FieldArrivalsNote::recount);
}

FieldArrivalsNote *FieldArrivalsNote::attach(QStatusBar *bar)
{
    auto *note = new FieldArrivalsNote(bar);
    bar->addPermanentWidget(note);
    return note;
}

void FieldArrivalsNote::recount()
{
    // The location is read anew on each count, so a change of master project is followed without a
    // restart.
    const QString location = Settings::location();
    if (location.isEmpty())
        return;
    DbError error;
    const std::shared_ptr<Database> db = Database::open(location, Settings::passwordFor(location), &error);
    // The earlier count and text stay in place when the project cannot be opened.
    if (!db)
        return;  // the screens say what is wrong with the master project
    m_arrived = FieldEntries::arrivedSince(*db, m_since);
    setText(m_arrived == 1 ? tr("1 field entry since start") : tr("%1 field entries since start").arg(m_arrived));
    // Also hides the note again if the count falls back to 0.
    setVisible(m_arrived > 0);
}

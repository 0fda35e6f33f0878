#pragma once

#include "projects/ProgressStatistics.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>

class Database;
#include <QLabel>
class QLineEdit;
class RecordSet;

// Shown under the task entry as hours are typed: the chosen task's
// estimated hours, the hours already logged against it and the total with
// this entry, and the project's quoted amount against its logged labour and
// materials with this entry's cost; an over-run in red with how far over,
// in hours and money at the labourer's rate.  It only reads; it never stops
// an entry.  The stored figures are read again when the task or project
// changes, and the comparison made again as the hours or rate change.
class OverrunIndicator : public QObject
{
    Q_OBJECT

public:
    struct Fields
    {
        QLineEdit *projectNumber = nullptr;  // the chosen project's key
        QLineEdit *taskId = nullptr;         // the chosen estimated task's key
        QLineEdit *hours = nullptr;
        QLineEdit *rate = nullptr;
        // True while a stored entry is being corrected: its hours are among
        // those logged already, so nothing is compared then.
        std::function<bool()> correcting;
    };

    // Puts the label into the layout that holds the hours field, across the
    // row of the hidden task key field.
    OverrunIndicator(QWidget *screen, std::shared_ptr<Database> db, const Fields &fields);
    ~OverrunIndicator() override;

    QLabel *label() const { return m_label; }
    TaskOverrun taskFigures() const { return m_task; }
    ProjectOverrun projectFigures() const { return m_project; }

public slots:
    // Reads the task's and project's stored figures again (after an entry
    // was logged, for instance).
    void reread();

private:
    void compare();
    void place(QWidget *screen);

    std::shared_ptr<Database> m_db;
    Fields m_fields;
    QPointer<QLabel> m_label;
    RecordSet *m_taskRow;
    RecordSet *m_taskLogged;
    RecordSet *m_projectRow;
    TaskOverrun m_task;
    ProjectOverrun m_project;
};

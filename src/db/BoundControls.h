#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

class QWidget;

// The controls bound to columns of a record set's current row: what each
// shows, and which of them the user has changed since they were filled.
//
// QLineEdit, QLabel, QCheckBox, QDateEdit, QComboBox, QPlainTextEdit and
// QTextEdit can show a column; a change typed into any of them but a label
// counts as a change of its column.
class BoundControls : public QObject
{
    Q_OBJECT

public:
    struct Binding {
        QPointer<QWidget> control;
        QString column;
    };
    // The value a column shows now.
    using ValueOf = std::function<QVariant(const QString &column)>;

    explicit BoundControls(QObject *parent = nullptr) : QObject(parent) {}

    // Binds control to column and shows value in it (a control bound
    // already is bound again).
    void bind(QWidget *control, const QString &column, const QVariant &value);
    void unbind(QWidget *control);
    void unbindAll();

    // Shows each column's value; keepTyped leaves the controls the user has
    // changed showing what was typed.
    void fill(const ValueOf &valueOf, bool keepTyped = false);

    bool hasChanges() const { return !m_changed.isEmpty(); }
    // The changes no longer count (the controls keep what they show).
    void forgetChanges() { m_changed.clear(); }
    // The changed controls' columns with what each holds now, in the order
    // they were bound.
    QList<QPair<QString, QVariant>> changes() const;

    // What a control shows for a value, and what it holds as a value.
    static void show(QWidget *control, const QVariant &value);
    static QVariant valueOf(QWidget *control);

private:
    void markChanged(QWidget *control);

    QVector<Binding> m_bindings;
    QSet<QWidget *> m_changed;
    bool m_filling = false;
};

/*
 * Keeps widgets and record columns in step: values go out through show and come back through
 * valueOf, while the widgets' own change signals collect the edited ones in m_changed. Filling a
 * widget fires the same signals as typing, so m_filling is raised while show runs and markChanged
 * ignores what arrives then. fill leaves the marks in m_changed as they are; forgetChanges clears
 * them.
 */
#include "db/BoundControls.h"

#include "db/Formatting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

void BoundControls::bind(QWidget *control, const QString &column, const QVariant &value)
{
    if (!control)
        return;
    // Drops an earlier binding first, so a control has one binding and one set of connections, and
    // starts out unmarked.
    unbind(control);
    m_bindings.append({control, column});
    auto changed = [this, control] { markChanged(control); };
    if (auto *e = qobject_cast<QLineEdit *>(control))
        connect(e, &QLineEdit::textChanged, this, changed);
    else if (auto *cb = qobject_cast<QComboBox *>(control))
        connect(cb, &QComboBox::currentTextChanged, this, changed);
    else if (auto *ck = qobject_cast<QCheckBox *>(control))
        connect(ck, &QCheckBox::toggled, this, changed);
    else if (auto *de = qobject_cast<QDateEdit *>(control))
        connect(de, &QDateEdit::dateChanged, this, changed);
    else if (auto *pe = qobject_cast<QPlainTextEdit *>(control))
        connect(pe, &QPlainTextEdit::textChanged, this, changed);
    else if (auto *te = qobject_cast<QTextEdit *>(control))
        connect(te, &QTextEdit::textChanged, this, changed);
    // m_changed holds raw pointers, so a destroyed widget must leave it, or hasChanges would stay
    // true for a control that no longer exists. The QPointer may already be null by now, hence
    // both tests.
    connect(control, &QObject::destroyed, this, [this, control] {
        m_changed.remove(control);
        m_bindings.removeIf([control](const Binding &b) { return b.control.isNull() || b.control == control; });
    });
    m_filling = true;
    show(control, value);
    m_filling = false;
}

void BoundControls::unbind(QWidget *control)
{
    // Runs backwards so that removing an entry does not shift those still to be visited. A null
    // control matches bindings whose widget is gone, and these have nothing to disconnect.
    for (int i = int(m_bindings.size()) - 1; i >= 0; --i) {
        if (m_bindings[i].control == control) {
            // Naming this as the receiver removes both the change and the destroyed connections
            // made in bind, and leaves other listeners of the widget connected.
            if (control)
                disconnect(control, nullptr, this, nullptr);
            m_bindings.remove(i);
        }
    }
    m_changed.remove(control);
}

void BoundControls::unbindAll()
{
    for (const Binding &b : std::as_const(m_bindings)) {
        if (b.control)
            disconnect(b.control, nullptr, this, nullptr);
    }
    m_bindings.clear();
    m_changed.clear();
}

void BoundControls::markChanged(QWidget *control)
{
    if (!m_filling && !qobject_cast<QLabel *>(control))
        m_changed.insert(control);
}

void BoundControls::fill(const ValueOf &valueOf, bool keepTyped)
{
    m_filling = true;
    for (const Binding &b : std::as_const(m_bindings)) {
        if (!b.control || (keepTyped && m_changed.contains(b.control)))
            continue;
        show(b.control, valueOf(b.column));
    }
    m_filling = false;
}

QList<QPair<QString, QVariant>> BoundControls::changes() const
{
    QList<QPair<QString, QVariant>> out;
    for (const Binding &b : m_bindings) {
        // Walks the bindings and not the set, because a QSet has no order of its own.
        if (b.control && m_changed.contains(b.control))
            out.append({b.column, valueOf(b.control)});
    }
    return out;
}

void BoundControls::show(QWidget *control, const QVariant &value)
{
    const QString text = Formatting::displayText(value);
    if (auto *e = qobject_cast<QLineEdit *>(control)) {
        e->setText(text);
    } else if (auto *l = qobject_cast<QLabel *>(control)) {
        l->setText(text);
    } else if (auto *cb = qobject_cast<QComboBox *>(control)) {
        if (cb->isEditable()) {
            cb->setEditText(text);
        } else {
            // MatchFixedString ignores case, so "smith" selects an item "Smith". Text not in the
            // list gives index -1, which leaves nothing selected.
            cb->setCurrentIndex(cb->findText(text, Qt::MatchFixedString));
        }
    } else if (auto *ck = qobject_cast<QCheckBox *>(control)) {
        ck->setChecked(value.toBool());
    } else if (auto *de = qobject_cast<QDateEdit *>(control)) {
        // An empty date shows as the picker's "no date" state when it has
        // one (a special value text at its minimum date).
        de->setDate(value.toDate().isValid() ? value.toDate() : de->minimumDate());
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(control)) {
        pe->setPlainText(text);
    } else if (auto *te = qobject_cast<QTextEdit *>(control)) {
        te->setPlainText(text);
    }
}

QVariant BoundControls::valueOf(QWidget *control)
{
    if (auto *e = qobject_cast<QLineEdit *>(control))
        return e->text();
    if (auto *cb = qobject_cast<QComboBox *>(control))
        return cb->currentText();
    if (auto *ck = qobject_cast<QCheckBox *>(control))
        return ck->isChecked();
    if (auto *de = qobject_cast<QDateEdit *>(control)) {
        // The reverse of show: the minimum date stands for "no date" only when the picker has a
        // special text for it, and then reads back as a null QDate. Without that text it is an
        // ordinary date.
        if (de->date() == de->minimumDate() && !de->specialValueText().isEmpty())
            return QVariant(QMetaType::fromType<QDate>());
        return de->date();
    }
    if (auto *pe = qobject_cast<QPlainTextEdit *>(control))
        return pe->toPlainText();
    if (auto *te = qobject_cast<QTextEdit *>(control))
        return te->toPlainText();
    return QVariant();
}

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The words after a command of the command-line tools: "--name VALUE"
// options, bare "--flags" and plain words (a master location, a list's
// name), in any order.
class CommandArguments
{
public:
    // The options a command takes.  An option in repeatable may be given
    // more than once (each value kept in order); any other given twice is
    // refused, as is an option not listed or one missing its value.  A flag
    // given twice counts once.
    struct Accepted {
        QStringList withValue;
        QStringList bare;
        QStringList repeatable;
    };

    // False when the words break the rules above.
    bool parse(const QStringList &args, const Accepted &accepted);

    bool has(const QString &option) const { return m_values.contains(option) || m_flags.contains(option); }
    // The option's value (the last one given), or fallback.
    QString value(const QString &option, const QString &fallback = QString()) const;
    QStringList values(const QString &option) const { return m_values.value(option); }
    // The plain words, in the order given.
    const QStringList &plain() const { return m_plain; }

private:
    QHash<QString, QStringList> m_values;
    QStringList m_flags;
    QStringList m_plain;
};

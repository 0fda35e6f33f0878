/*
 * Sorts command words into valued options, flags and plain words in one pass, matching option
 * names exactly.
 */
#include "db/CommandArguments.h"

bool CommandArguments::parse(const QStringList &args, const Accepted &accepted)
{
    m_values.clear();
    m_flags.clear();
    m_plain.clear();
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool repeatable = accepted.repeatable.contains(a);
        if (accepted.withValue.contains(a) || repeatable) {
            // The next word is taken as the value whatever it looks like, even if it begins with
            // "--".
            if (i + 1 >= args.size() || (!repeatable && m_values.contains(a)))
                return false;
            m_values[a] << args[++i];
        } else if (accepted.bare.contains(a)) {
            if (!m_flags.contains(a))
                m_flags << a;
        } else if (a.startsWith(QLatin1String("--"))) {
            // Only a double dash marks an unknown option; an unlisted "-x" becomes a plain word.
            return false;
        } else {
            m_plain << a;
        }
    }
    return true;
}

QString CommandArguments::value(const QString &option, const QString &fallback) const
{
    const QStringList given = m_values.value(option);
    return given.isEmpty() ? fallback : given.last();
}

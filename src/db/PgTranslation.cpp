#include "db/PgTranslation.h"

#include "db/Schema.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVector>

namespace PgTranslation {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The ORDER BY lists being read, innermost last: the file sorts null first
// in ascending order and last in descending, the server the other way
// round, so each term without its own NULLS gets the file's.
struct OrderList {
    int depth = 0;        // bracket depth of the list
    bool descending = false;
    bool nullsGiven = false;
};

void endOrderTerm(OrderList &list, QString &out)
{
    if (!list.nullsGiven)
        out += list.descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    list.descending = false;
    list.nullsGiven = false;
}

// Whether an operator at the end of out would be a prefix operator: at the
// start, after an opening parenthesis, a comma, a comparison or a keyword
// that an operand follows.
bool operandExpected(const QString &out, const QString &lastWord, int lastWordEnd)
{
    qsizetype end = out.size();
    while (end > 0 && out[end - 1].isSpace())
        --end;
    if (end == 0)
        return true;
    const QChar before = out[end - 1];
    if (QStringLiteral("(,=<>+-*/").contains(before))
        return true;
    if (lastWordEnd != int(end))
        return false;
    static const QStringList keywords{QStringLiteral("SELECT"), QStringLiteral("WHERE"), QStringLiteral("AND"),
                                      QStringLiteral("OR"),     QStringLiteral("NOT"),   QStringLiteral("ON"),
                                      QStringLiteral("BY"),     QStringLiteral("BETWEEN"), QStringLiteral("WHEN"),
                                      QStringLiteral("THEN"),   QStringLiteral("ELSE"),  QStringLiteral("HAVING"),
                                      QStringLiteral("LIKE"),   QStringLiteral("CASE"),
                                      QStringLiteral("IS"),     QStringLiteral("SET")};
    return keywords.contains(lastWord);
}

} // namespace

Translated translate(const QString &sql)
{
    Translated t;
    QString out;
    out.reserve(sql.size() + 16);
    QString lastWord;        // the last keyword or name, upper case
    int lastWordEnd = -1;    // its end in out
    int depth = 0;
    QVector<OrderList> orders;
    auto inOrderList = [&] { return !orders.isEmpty() && orders.last().depth == depth; };
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
            lastWord.clear();
        } else if (c == QLatin1Char('"')) {
            const int close = int(sql.indexOf(QLatin1Char('"'), i + 1));
            const QString name = sql.mid(i + 1, (close < 0 ? n : close) - i - 1);
            t.spellings.insert(name.toLower(), name);
            out += QLatin1Char('"') + name.toLower() + QLatin1Char('"');
            i = close < 0 ? n : close + 1;
            lastWord = name.toUpper();
            lastWordEnd = int(out.size());
        } else if (c == QLatin1Char('?')) {
            const bool afterIs = lastWord == QLatin1String("IS") && out.mid(lastWordEnd).trimmed().isEmpty();
            if (afterIs)
                out.insert(lastWordEnd, QStringLiteral(" NOT DISTINCT FROM"));
            out += QLatin1Char('$') + QString::number(++t.parameters);
            ++i;
            lastWord.clear();
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (!t.spellings.contains(word.toLower()))
                t.spellings.insert(word.toLower(), word);
            const QString upper = word.toUpper();
            if (inOrderList()) {
                static const QStringList ends = {QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("FOR"),
                                                 QStringLiteral("UNION"), QStringLiteral("EXCEPT"),
                                                 QStringLiteral("INTERSECT"), QStringLiteral("FETCH")};
                if (upper == QLatin1String("DESC"))
                    orders.last().descending = true;
                else if (upper == QLatin1String("NULLS"))
                    orders.last().nullsGiven = true;
                else if (ends.contains(upper)) {
                    while (out.endsWith(QLatin1Char(' ')))
                        out.chop(1);
                    endOrderTerm(orders.last(), out);
                    out += QLatin1Char(' ');
                    orders.removeLast();
                }
            }
            if (upper == QLatin1String("BY") && lastWord == QLatin1String("ORDER"))
                orders.append(OrderList{depth});
            out += word;
            lastWord = upper;
            lastWordEnd = int(out.size());
            i = j;
        } else if (c == QLatin1Char('+') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')
                                                          || sql[i + 1] == QLatin1Char('"'))
                   && operandExpected(out, lastWord, lastWordEnd)) {
            // A unary plus before a name: on the file it only keeps the
            // engine from choosing that column's index; the server has no
            // such operator for dates or text, and its planner needs no hint.
            ++i;
        } else {
            if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')') || c == QLatin1Char(';')) {
                if (inOrderList()) {
                    endOrderTerm(orders.last(), out);
                    orders.removeLast();
                }
                if (c == QLatin1Char(')'))
                    --depth;
            } else if (c == QLatin1Char(',') && inOrderList()) {
                endOrderTerm(orders.last(), out);
            }
            out += c;
            if (!c.isSpace())
                lastWord.clear();
            ++i;
        }
    }
    if (inOrderList()) {
        while (out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        endOrderTerm(orders.last(), out);
    }
    // The file's transactions name their locking.  A deferred one is a plain
    // transaction; one that takes the write lock at once also keeps every
    // other writer out of the master tables until it ends, as on the file.
    static const QRegularExpression begin(QStringLiteral("^\\s*BEGIN\\s+(IMMEDIATE|DEFERRED|EXCLUSIVE)\\s*;?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto match = begin.match(out);
    if (match.hasMatch()) {
        out = QStringLiteral("BEGIN");
        if (match.captured(1).compare(QLatin1String("DEFERRED"), Qt::CaseInsensitive) != 0) {
            QStringList tables;
            for (const TableDef &table : Schema::tables())
                tables << table.name.toLower();
            out += QStringLiteral("; LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables.join(QStringLiteral(", ")));
            t.script = true;
        }
    }
    t.sql = out.toUtf8();
    return t;
}

} // namespace PgTranslation

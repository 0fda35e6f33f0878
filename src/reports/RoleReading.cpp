#include "reports/RoleReading.h"

#include "db/Schema.h"
#include "db/ServerPrivileges.h"

#include <QRegularExpression>

namespace {

// The readable columns of a table, each prefixed when a prefix is given.
QString readableList(LoginRole role, const TableDef &table, const QString &prefix)
{
    QStringList readable;
    for (const ColumnDef &c : table.columns) {
        if (ServerPrivileges::mayReadColumn(role, table.name, c.name))
            readable << prefix + c.name;
    }
    return readable.join(QStringLiteral(", "));
}

} // namespace

void RoleReading::leaveOut(const QStringList &columns)
{
    for (const QString &c : columns) {
        if (!m_leftOut.contains(c, Qt::CaseInsensitive))
            m_leftOut << c;
    }
}

QString RoleReading::sql(const QString &text)
{
    if (!narrows())
        return text;
    // Every table the statement reads gives the columns it hides.
    static const QRegularExpression read(QStringLiteral("\\b(?:FROM|JOIN)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (auto it = read.globalMatch(text); it.hasNext();)
        leaveOut(ServerPrivileges::hiddenColumns(m_role, it.next().captured(1)));

    QString out = text;
    // "Table.*": the table's readable columns, each named with the table.
    static const QRegularExpression tableStar(QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\.\\*"));
    for (auto it = tableStar.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const TableDef *table = Schema::table(m.captured(1));
        if (!table || ServerPrivileges::hiddenColumns(m_role, table->name).isEmpty())
            continue;
        // A table the role may not read at all is left to the server to refuse.
        const QString readable = readableList(m_role, *table, m.captured(1) + QLatin1Char('.'));
        if (!readable.isEmpty())
            out.replace(m.captured(0), readable);
    }
    // "SELECT * FROM Table": the table's readable columns.
    static const QRegularExpression star(QStringLiteral("\\bSELECT(\\s+)\\*(\\s+)FROM\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = star.match(out);
    if (m.hasMatch()) {
        const TableDef *table = Schema::table(m.captured(3));
        const QString readable = table ? readableList(m_role, *table, QString()) : QString();
        if (!readable.isEmpty() && !ServerPrivileges::hiddenColumns(m_role, table->name).isEmpty())
            out.replace(m.capturedStart(0), m.capturedLength(0), QStringLiteral("SELECT %1 FROM %2").arg(readable, m.captured(3)));
    }
    return out;
}

Shape RoleReading::shape(const Shape &shape)
{
    Shape out = shape;
    if (!narrows())
        return out;
    if (!out.sql.isEmpty())
        out.sql = sql(out.sql);
    if (!out.perParentSql.isEmpty())
        out.perParentSql = sql(out.perParentSql);
    for (Shape &child : out.children)
        child = this->shape(child);
    // A group by a column left out groups by the rest.
    out.groupBy.removeIf([this](const QString &c) { return m_leftOut.contains(c, Qt::CaseInsensitive); });
    // A sum of what the role may not read is not worked out either.
    out.aggregates.removeIf([this](const Aggregate &a) {
        if (!m_leftOut.contains(a.column, Qt::CaseInsensitive))
            return false;
        leaveOut({a.name});
        return true;
    });
    return out;
}

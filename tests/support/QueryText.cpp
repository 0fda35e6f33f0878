/*
 * Runs a query and flattens its whole result into one string, so that a test can check every row
 * and column with a single comparison.
 */
#include "QueryText.h"

#include "db/Database.h"

#include <QtTest>

namespace QueryText {

QString rows(Database &db, const QString &sql, const QVariantList &params)
{
    QStringList lines;
    DbError error;
    Statement st(db, sql, &error);
    if (st.isValid() && st.bind(params, &error)) {
        while (st.next(&error)) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i) {
                const QVariant v = st.raw(i);
                values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest) : v.toString());
            }
            lines << values.join(QLatin1Char('|'));
        }
    }
    // Preparing, binding and stepping share one error, so a failure halfway through the rows
    // discards the lines already gathered.
    if (!error)
        return lines.join(QLatin1Char(','));
    const QString failed = QStringLiteral("failed: ") + error.detail;
    QTest::qFail(qPrintable(sql + QStringLiteral(": ") + failed), __FILE__, __LINE__);
    return failed;
}

} // namespace QueryText

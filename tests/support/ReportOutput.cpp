/*
 * Reads reports back as plain text, either from a written PDF through the pdftotext program or
 * straight from the laid-out document's pages.
 */
#include "ReportOutput.h"

#include "reports/Reports.h"

#include <QProcess>

namespace ReportOutput {

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // This is also false when pdftotext cannot be started, so a machine without it gives an empty
    // text.
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList pdfPages(const QString &path)
{
    // Each page ends with a form feed, so "a\fb\f" would split into three parts; skipping empty
    // ones leaves the two pages.
    return pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

ReportDocument build(const ReportRequest &request)
{
    ReportDocument doc;
    QString error;
    if (!Reports::build(request, &doc, &error))
        qWarning("report failed: %s", qPrintable(error));
    return doc;
}

ReportDocument build(const QString &report)
{
    ReportRequest r;
    r.report = report;
    return build(r);
}

QStringList column(const ReportDocument &doc, const QString &control)
{
    QStringList values;
    for (const ReportPage &p : doc.pages) {
        for (const PageItem &i : p.itemsOf(control))
            values << i.text();
    }
    return values;
}

} // namespace ReportOutput

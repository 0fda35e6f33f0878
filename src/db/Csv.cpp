#include "db/Csv.h"

#include "db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QLocale>

namespace Csv {

namespace {

bool startsFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

QString field(const CsvCell &cell, QChar separator)
{
    const bool neutralise = cell.isText && startsFormula(cell.text);
    bool quote = false;
    for (const QChar c : cell.text) {
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    }
    if (!quote)
        return neutralise ? QLatin1Char('\'') + cell.text : cell.text;
    QString text = neutralise ? QLatin1Char('\'') + cell.text : cell.text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString record(const QList<CsvCell> &cells, QChar separator)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += separator;
        line += field(cells[i], separator);
    }
    return line;
}

QString rawText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toPlainString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

bool isTextValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return false;
    default:
        return true;
    }
}

CsvCell rawCell(const QVariant &value)
{
    return CsvCell{rawText(value), isTextValue(value)};
}

} // namespace Csv

CsvWriter::CsvWriter(QIODevice *device, const CsvOptions &options) : m_device(device), m_options(options)
{
    if (m_options.byteOrderMark)
        m_buffer.append("\xEF\xBB\xBF");
}

CsvWriter::~CsvWriter()
{
    flush();
}

void CsvWriter::writeRecord(const QList<CsvCell> &cells)
{
    const QByteArray separator = QString(m_options.separator).toUtf8();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            m_buffer.append(separator);
        m_buffer.append(Csv::field(cells[i], m_options.separator).toUtf8());
    }
    m_buffer.append("\r\n");
    if (m_buffer.size() >= 1 << 16)
        flush();
}

void CsvWriter::writeHeadings(const QStringList &headings)
{
    QList<CsvCell> cells;
    cells.reserve(headings.size());
    for (const QString &h : headings)
        cells.append(CsvCell{h, true});
    writeRecord(cells);
}

bool CsvWriter::flush()
{
    if (!m_buffer.isEmpty()) {
        if (m_failed || m_device->write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }
    return !m_failed;
}

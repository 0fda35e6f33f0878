/*
 * Converts between program values, CSV text and file bytes. For writing, rawCell turns a value
 * into text and notes whether it is a text cell, field uses that to neutralise and quote it, and
 * CsvWriter gathers the UTF-8 records and passes them to the device in blocks. For reading, read
 * runs decode, detectSeparator and parse in that order, since each needs the result of the one
 * before. parse leaves neutralised cells as they are; unneutralised is a separate step.
 */
#include "db/Csv.h"

#include "db/Money.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QStringDecoder>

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

QString unneutralised(const QString &text)
{
    // Both characters must fit: "'=1" becomes "=1", while "'abc" and a lone apostrophe stay as
    // they are.
    if (text.size() >= 2 && text.front() == QLatin1Char('\'') && startsFormula(text.mid(1)))
        return text.mid(1);
    return text;
}

QString field(const CsvCell &cell, QChar separator)
{
    // Only text cells are neutralised: the text "-5" is written as '-5, the number -5 as it is.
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
    // The apostrophe goes inside the quotes, so that it is part of the value read back: the text
    // =1,2 is written as "'=1,2". Inner quotes are doubled before the outer pair is added, or the
    // outer pair would be doubled too.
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
    // Money is not a built-in type with a case of its own below, so it is compared by metatype
    // before the switch.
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
        // The shortest form that reads back as the same double: 0.1 gives "0.1", not a long tail
        // of digits.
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
    // Null and invalid values count as text too, which has no effect on output because their raw
    // text is empty.
    default:
        return true;
    }
}

CsvCell rawCell(const QVariant &value)
{
    return CsvCell{rawText(value), isTextValue(value)};
}

namespace {

// Windows-1252 where it differs from Latin-1: 0x80 to 0x9F.  The five bytes
// the code page leaves undefined read as the control characters of the same
// number, as Windows itself reads them.
const char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray &bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the size is known beforehand. For example 0x93
    // takes entry 19 of the table, 0x201C, while 0xE9 lies outside the range and keeps its number.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = b >= 0x80 && b < 0xA0 ? QChar(kWindows1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

} // namespace

QString decode(const QByteArray &bytes, TextEncoding *encoding)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *encoding = TextEncoding::Utf8WithBom;
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        *encoding = TextEncoding::Utf16;
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        // The two mark bytes have already chosen the byte order and are left out of the text.
        return decoder(bytes.mid(2));
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. The result is stored in a QString first because decoding happens at that
    // conversion, and hasError means nothing before it.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        *encoding = TextEncoding::Utf8;
        return text;
    }
    *encoding = TextEncoding::Windows1252;
    return fromWindows1252(bytes);
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return QStringLiteral("UTF-8");
    case TextEncoding::Utf8WithBom: return QStringLiteral("UTF-8 with byte-order mark");
    case TextEncoding::Utf16: return QStringLiteral("UTF-16");
    case TextEncoding::Windows1252: return QStringLiteral("Windows-1252");
    }
    return QString();
}

QChar detectSeparator(QStringView text)
{
    int semicolons = 0, tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice and so leaves it unchanged, which means quoted
        // fields need no closer parsing here.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char(','))
            return QLatin1Char(',');
        else if (c == QLatin1Char(';'))
            ++semicolons;
        else if (c == QLatin1Char('\t'))
            ++tabs;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
    }
    // Reached only when the first record has no comma outside quotes. Semicolons win a tie: two
    // semicolons and two tabs give a semicolon.
    if (semicolons > 0 && semicolons >= tabs)
        return QLatin1Char(';');
    if (tabs > 0)
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

bool parse(QStringView text, QChar separator, QList<CsvRecord> *records, QString *error)
{
    records->clear();
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        CsvRecord record;
        record.line = line;
        QString field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            field.clear();
            // Only a quote as the very first character opens a quoted field; after a space it is
            // ordinary text.
            if (i < n && text[i] == QLatin1Char('"')) {
                // Remembered because the fault shows up only at the end of the text, perhaps many
                // lines further on.
                const int opened = line;
                ++i;
                for (;;) {
                    if (i >= n) {
                        *error = QStringLiteral("line %1: a quoted field is not closed").arg(opened);
                        return false;
                    }
                    const QChar c = text[i];
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            field += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                        // A CRLF inside a field is one line break.
                        const bool crlf = c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n');
                        field += text.mid(i, crlf ? 2 : 1);
                        i += crlf ? 2 : 1;
                        ++line;
                        continue;
                    }
                    field += c;
                    ++i;
                }
            }
            // Unquoted text, or what follows a closing quote up to the next
            // separator or line end, as spreadsheets read it.
            const qsizetype from = i;
            while (i < n && text[i] != separator && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
                ++i;
            // Appends to what the quotes held, so "ab"cd gives abcd.
            field += text.mid(from, i - from);
            record.fields.append(field);
            // A separator always promises another field, so "a," at the end of the text still
            // gives two fields, the second empty.
            if (i < n && text[i] == separator) {
                ++i;
                continue;
            }
            endOfRecord = true;
            // Takes CR, LF or the pair as one line end, so CRLF does not produce an extra blank
            // record.
            if (i < n && text[i] == QLatin1Char('\r'))
                ++i;
            if (i < n && text[i] == QLatin1Char('\n'))
                ++i;
            ++line;
        }
        const bool blank = record.fields.size() == 1 && record.fields.front().isEmpty();
        if (!blank)
            records->append(record);
    }
    return true;
}

bool read(const QByteArray &bytes, CsvTable *table, QString *error)
{
    const QString text = decode(bytes, &table->encoding);
    table->separator = detectSeparator(text);
    return parse(text, table->separator, &table->records, error);
}

} // namespace Csv

CsvWriter::CsvWriter(QIODevice *device, const CsvOptions &options) : m_device(device), m_options(options)
{
    // Placed in the buffer ahead of any record, so the mark comes first in the output.
    if (m_options.byteOrderMark)
        m_buffer.append("\xEF\xBB\xBF");
}

CsvWriter::~CsvWriter()
{
    // The result is lost here, so a caller that must know about a failed write calls flush itself.
    // The device has to outlive the writer.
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
    // Passes on a block once 65536 bytes have gathered, which keeps memory bounded by about that
    // and one record.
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
        // A failure is final: later data is discarded without touching the device, and flush keeps
        // returning false even with an empty buffer. A short write counts as a failure.
        if (m_failed || m_device->write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }
    return !m_failed;
}

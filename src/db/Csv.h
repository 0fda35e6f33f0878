#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

class QIODevice;

// Comma-separated values as spreadsheets read them (RFC 4180): fields with
// the separator, a double quote or a line break are quoted, quotes doubled,
// records end with CRLF, UTF-8.  A text cell that begins with a character a
// spreadsheet would take as the start of a formula (=, +, -, @, or a tab or
// carriage return before one) is written with a leading apostrophe, so an
// exported file can never run a formula.  Numbers, amounts and dates are not
// text cells, so a negative amount keeps its minus sign.
struct CsvCell
{
    QString text;
    bool isText = true;
};

struct CsvOptions
{
    QChar separator = QLatin1Char(',');
    bool byteOrderMark = false;  // some spreadsheets need it to read UTF-8
};

namespace Csv {

// One field as written (quoted and neutralised as needed).
QString field(const CsvCell &cell, QChar separator = QLatin1Char(','));
// A whole record without its line end.
QString record(const QList<CsvCell> &cells, QChar separator = QLatin1Char(','));

// A program value as plain data: amounts as decimal numbers without symbol
// or grouping, dates as yyyy-MM-dd, yes/no as TRUE/FALSE, numbers in their
// shortest exact form.
QString rawText(const QVariant &value);
// True unless the value is a number, amount, date or yes/no.
bool isTextValue(const QVariant &value);
// A cell of the value's raw text.
CsvCell rawCell(const QVariant &value);

} // namespace Csv

// Writes records to a device, buffered.
class CsvWriter
{
public:
    CsvWriter(QIODevice *device, const CsvOptions &options = CsvOptions());
    ~CsvWriter();
    CsvWriter(const CsvWriter &) = delete;
    CsvWriter &operator=(const CsvWriter &) = delete;

    void writeRecord(const QList<CsvCell> &cells);
    void writeHeadings(const QStringList &headings);
    // Writes what is buffered; false when the device refused any of it.
    bool flush();

private:
    QIODevice *m_device;
    CsvOptions m_options;
    QByteArray m_buffer;
    bool m_failed = false;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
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

// The text a neutralised cell stood for: a leading apostrophe that field()
// put before a formula character is taken off again, so that a value written
// by this program reads back as it was.  Any other text is returned as it is.
QString unneutralised(const QString &text);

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

// ---- Reading ----------------------------------------------------------------

// How the bytes of a file read as text.  A UTF-8 or UTF-16 byte-order mark
// decides; without one, bytes that are valid UTF-8 are UTF-8, anything else
// is taken as Windows-1252 (what spreadsheets on Windows write by default).
enum class TextEncoding { Utf8, Utf8WithBom, Utf16, Windows1252 };

// One record of a file and the line it starts on (from 1): a quoted field
// may hold line breaks, so a record may span several lines.
struct CsvRecord
{
    int line = 0;
    QStringList fields;
};

struct CsvTable
{
    QList<CsvRecord> records;  // blank lines left out
    TextEncoding encoding = TextEncoding::Utf8;
    QChar separator = QLatin1Char(',');
};

namespace Csv {

QString decode(const QByteArray &bytes, TextEncoding *encoding);
QString encodingName(TextEncoding encoding);
// The separator of a file: a comma, unless the first record has none
// outside quotes but semicolons or tabs (as spreadsheets write where the
// decimal point is a comma).
QChar detectSeparator(QStringView text);
// RFC 4180 records: fields between separators, a field in double quotes may
// hold separators, line breaks and doubled quotes; records end with CRLF, LF
// or CR.  Read leniently where spreadsheets are lenient (a quote inside an
// unquoted field is an ordinary character).  False with a message naming the
// line when a quoted field is never closed.
bool parse(QStringView text, QChar separator, QList<CsvRecord> *records, QString *error);
// decode, detectSeparator and parse together.
bool read(const QByteArray &bytes, CsvTable *table, QString *error);

} // namespace Csv

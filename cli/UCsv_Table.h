#pragma once

// The tables provision and update --targets read: CSV as a spreadsheet saves it, and the rules of their columns
// both share.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// The largest table provision reads: far above any table of converters a plant keeps.
inline constexpr qint64 Csv_Table_Limit = 64 * 1024 * 1024;

// A CSV table: RFC 4180, comma, semicolon or tab as the header shows; UTF-8 with or without a byte-order mark,
// UTF-16 with one (a spreadsheet's "Unicode text"), or the encoding named.
// The rows' cells are kept as one text, so that a row costs a few bytes beside its own text rather than a
// list and a string for each cell.
class TCsv_Table
{
public:
    QStringList Header;
    QChar Separator;

    qsizetype Row_Count() const { return Numbers.size(); }
    QStringList Row(qsizetype r) const;
    // Row r's number in the table, the header being row 1 (as a spreadsheet numbers them).
    int Row_Number(qsizetype r) const { return Numbers[r]; }
    const QList<int> &Row_Numbers() const { return Numbers; }
    // Every row at once, for a table known to be small.
    QList<QStringList> Rows() const;

private:
    friend TCsv_Table Parse_Csv_Table(const QByteArray &bytes, const QString &encoding);

    QString Text;
    // Where each cell ends in Text (the next begins there), and each row's first cell, one past the last row
    // too.
    QList<qint32> Cell_Ends;
    QList<qint32> Row_Starts{0};
    QList<int> Numbers;
};
// Rows whose cells are all empty are passed over and cost nothing. A byte-order mark names the encoding; without
// one the table is UTF-8, or in encoding when one is given (a name Qt knows, Is_Known_Encoding). Throws
// EQuillon_Error naming the row when the table is not well formed, and --encoding when it is not UTF-8.
TCsv_Table Parse_Csv_Table(const QByteArray &bytes, const QString &encoding = QString());
// The file at path read (at most Csv_Table_Limit bytes) and parsed; the error names the file.
TCsv_Table Read_Csv_Table(const QString &path, const QString &encoding = QString());

// Whether name is an encoding a table may be read in (windows-1252 everywhere).
bool Is_Known_Encoding(const QString &name);

// A header cell names its column without regard to case and to blanks around it.
bool Is_Column(const QString &headerCell, const QString &name);
// The column of header named name, or -1.
qsizetype Column_Of(const QStringList &header, const QString &name);

// The columns that hold a dotted address, each split into four keys: ip (Ethernet_IP1 to 4), mask (Ethernet_SM)
// and gateway (Ethernet_GAT).
struct TAddress_Column
{
    const char *Name;
    // The row of keys: "IP", "SM" or "GAT" (Octet_Key).
    const char *Row;
};
inline constexpr TAddress_Column Address_Columns[] = {{"ip", "IP"}, {"mask", "SM"}, {"gateway", "GAT"}};

// The four numbers of a dotted IPv4 address in a cell; false, with problem set ("\"10.1.2\" is not a dotted IPv4
// address"), when it is none.
bool Split_Address_Cell(const QString &cell, QString (&parts)[4], QString &problem);

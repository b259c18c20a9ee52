// quillon-cli provision: many configurations made from a template and a table, and updated in table order.

#include "UCli_Command.h"
#include "UCli_Update.h"
#include "UCsv_Table.h"

#include "UAtomic_File.h"
#include "UGround.h"
#include "UWorkspace.h"
#include "ULanguage.h"
#include "UParGen_File.h"
#include "UProvision_Journal.h"
#include "URegular_File.h"
#include "USaveBincc.h"
#include "UXml_Document.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <iterator>
#include <utility>

namespace {

struct TProvision_Row
{
    int Number;
    QString Name;
    QString Dir;
    TParGen_Fields Fields;
    bool Ethernet = false;
    QString Address; // the port or ip cell
};

// A reason that may quote a whole cell (a flag's text), cut to a few lines' length.
QString Bounded(const QString &reason)
{
    constexpr qsizetype Limit = 300;
    return Escaped_Controls(reason.size() <= Limit ? reason : reason.left(Limit) + QStringLiteral("…"));
}

// What provision --json prints: one object, with the rows made (and each one's update) or the problems found.
class TProvision_Report
{
public:
    TProvision_Report(QTextStream &out, bool json) : Out(out), Json(json) {}

    void Refused(const QJsonArray &problems, qsizetype count)
    {
        Object.insert(QStringLiteral("created"), false);
        Object.insert(QStringLiteral("problems"), problems);
        Object.insert(QStringLiteral("more_problems"), count - problems.size());
        Print();
    }
    void Created(int row, const QString &name, const QString &dir)
    {
        Rows.append(QJsonObject{{QStringLiteral("row"), row},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("configuration"), dir},
                                {QStringLiteral("update"), QJsonValue()}});
    }
    void Updated(qsizetype index, const QJsonObject &run)
    {
        QJsonObject row = Rows[index].toObject();
        row.insert(QStringLiteral("update"), run);
        Rows[index] = row;
    }
    int Done(int code)
    {
        Object.insert(QStringLiteral("created"), true);
        Object.insert(QStringLiteral("rows"), Rows);
        Print();
        return code;
    }

private:
    void Print()
    {
        if (Json)
            Out << QJsonDocument(Object).toJson(QJsonDocument::Indented);
    }

    QTextStream &Out;
    bool Json;
    QJsonObject Object;
    QJsonArray Rows;
};

} // namespace

int Cli_Provision(const TCli_Call &call)
{
    QString templateDir = call.Arguments[0];
    const QString &tableFile = call.Arguments[1];
    const bool update = call.Has(Opt_Update);
    const bool json = call.Has(Opt_Json);
    // With --json standard output holds the object alone: the lines go to standard error.
    QTextStream &out = json ? call.Err : call.Out;
    QTextStream &err = call.Err;
    TProvision_Report report(call.Out, json);
    Load_Default_Language();
    // With a workspace the configurations go into its PROJECTS and nowhere else: the template's place resolved
    // once, through links and "..".
    if (!Resolve_In_Workspace(call, templateDir))
        return Exit_Failed;
    if (!QFileInfo(templateDir).isDir())
        return Fail(err, QStringLiteral("%1 is not a directory").arg(Native(templateDir)));
    const QString templateParGen = Join_Path(templateDir, ParGen_File_Name);
    const TSend_Verdict templateVerdict = Send_Verdict_Of_File(templateParGen, Cli_Text);
    if (!templateVerdict.May_Send())
        return Fail(
            err, QStringLiteral("the template %1 cannot be used: %2").arg(Native(templateDir), templateVerdict.Reason));
    // Beside the template, named as the template was given.
    const QString projects = QDir::cleanPath(templateDir + QStringLiteral("/.."));
    Recover_Provisions_Of(projects, err);
    TXml_Document templateXml;
    TCsv_Table table;
    try {
        templateXml.Load_Bytes(Read_Regular_File(templateParGen, Xml_File_Limit), Native(templateParGen));
    } catch (const EQuillon_Error &error) {
        return Fail(err, error.Text());
    }
    try {
        table = Read_Csv_Table(tableFile, call.Encoding);
    } catch (const EQuillon_Error &error) {
        // A table that cannot be read is input that cannot be read.
        return Fail(err, error.Text(), Exit_Usage);
    }

    // Only the problems told are kept: a table of a million wrong rows costs no more than one of twenty.
    QStringList problems;
    QJsonArray problemObjects;
    qsizetype problemCount = 0;
    const auto problem = [&](int row, const QString &column, const QString &reason) {
        if (problems.size() < Shown_Lines) {
            problems << QStringLiteral("row %1, column %2: %3").arg(row).arg(column, reason);
            problemObjects.append(QJsonObject{{QStringLiteral("row"), row},
                                              {QStringLiteral("column"), column},
                                              {QStringLiteral("reason"), reason}});
        }
        ++problemCount;
    };
    // What the header's columns may be, told once after the problems of a header with unknown ones.
    QString columnsNote;
    const auto refuse = [&] {
        Write_Capped(err, Native(tableFile) + QStringLiteral(": "), problems, problemCount);
        if (!columnsNote.isEmpty())
            err << "quillon-cli: " << Native(tableFile) << ": " << columnsNote << '\n';
        report.Refused(problemObjects, problemCount);
        return Fail(err, QStringLiteral("nothing was created"));
    };

    // The header: name, ParGen.xml keys, the address columns and the port for --update, named in any case.
    // Each column's role, found once: the key it sets, or the address column it is.
    const QString portColumn = QStringLiteral("port");
    const QString nameColumn = QStringLiteral("name");
    QStringList keys(table.Header.size());
    QList<qsizetype> addressAt(std::size(Address_Columns), -1);
    qsizetype nameAt = -1;
    qsizetype portAt = -1;
    // Every column by its role, to find one named twice and the column of a key.
    QHash<QString, qsizetype> columns;
    QList<qsizetype> unnamed;
    for (qsizetype c = 0; c < table.Header.size(); ++c) {
        const QString &cell = table.Header[c];
        QString role;
        if (Is_Column(cell, nameColumn)) {
            role = nameColumn;
            nameAt = c;
        } else if (Is_Column(cell, portColumn)) {
            role = portColumn;
            portAt = c;
        }
        for (qsizetype a = 0; role.isEmpty() && a < qsizetype(std::size(Address_Columns)); ++a) {
            if (Is_Column(cell, QLatin1String(Address_Columns[a].Name))) {
                role = QLatin1String(Address_Columns[a].Name);
                addressAt[a] = c;
            }
        }
        for (const QString &key : ParGen_Keys) {
            if (role.isEmpty() && Is_Column(cell, key))
                role = keys[c] = key;
        }
        // A column without a name (a spreadsheet's empty column at the end) is passed over while it stays
        // empty.
        if (cell.trimmed().isEmpty()) {
            unnamed.append(c);
            continue;
        }
        if (role.isEmpty()) {
            problem(1, QStringLiteral("%1 (%2)").arg(c + 1).arg(Shown_Cut(cell)),
                    QStringLiteral("%1 is no column provision knows").arg(Quoted(cell)));
            columnsNote = QStringLiteral("the columns are name, port, ip, mask and gateway (each a dotted address), "
                                         "and the ParGen.xml keys: ") +
                          ParGen_Keys.join(QStringLiteral(", "));
        } else if (columns.contains(role)) {
            problem(1, role, QStringLiteral("the column is there twice"));
        }
        columns.insert(role, c);
    }
    if (nameAt < 0)
        problem(1, QStringLiteral("-"), QStringLiteral("no column is named \"name\""));
    // An address column sets the four keys of its row: a column of one of them as well would leave the table
    // unclear about which wins.
    for (qsizetype a = 0; a < qsizetype(std::size(Address_Columns)); ++a) {
        for (int byte = 0; addressAt[a] >= 0 && byte < 4; ++byte) {
            const QString key = Octet_Key(Address_Columns[a].Row, byte);
            if (columns.contains(key))
                problem(1, key,
                        QStringLiteral("the column %1 sets %2 to %3 already")
                            .arg(QLatin1String(Address_Columns[a].Name), Octet_Key(Address_Columns[a].Row, 0),
                                 Octet_Key(Address_Columns[a].Row, 3)));
        }
    }
    if (!problems.isEmpty())
        return refuse();
    if (table.Row_Count() == 0)
        return Fail(err, QStringLiteral("%1: the table has no rows").arg(Native(tableFile)));
    // The column that sets key in a row, by the name the problems give it: its own, or the address column.
    const auto columnOf = [&](const QString &key) -> std::pair<qsizetype, QString> {
        if (const qsizetype at = columns.value(key, -1); at >= 0)
            return {at, key};
        for (qsizetype a = 0; a < qsizetype(std::size(Address_Columns)); ++a) {
            for (int byte = 0; addressAt[a] >= 0 && byte < 4; ++byte) {
                if (key == Octet_Key(Address_Columns[a].Row, byte))
                    return {addressAt[a], QLatin1String(Address_Columns[a].Name)};
            }
        }
        return {-1, key};
    };
    const QDomElement templateRoot = templateXml.Root();

    // Every row is checked before the first directory is made; each name against those before it by a hash.
    // Every failing cell of a row is told, not only its first.
    QList<TProvision_Row> rows;
    // The rows' names by their identity, with the row that has each: two names one platform takes for one
    // directory are one name.
    QHash<QString, QPair<int, QString>> names;
    const TNames_There there = Names_There(projects);
    for (qsizetype r = 0; r < table.Row_Count(); ++r) {
        const QStringList cells = table.Row(r);
        const int number = table.Row_Number(r);
        if (cells.size() != table.Header.size()) {
            problem(number, QStringLiteral("-"),
                    QStringLiteral("%1, the header has %2")
                        .arg(Counted(cells.size(), QStringLiteral("cell"), QStringLiteral("cells")))
                        .arg(table.Header.size()));
            continue;
        }
        const qsizetype before = problemCount;
        for (const qsizetype c : std::as_const(unnamed)) {
            if (!cells[c].trimmed().isEmpty())
                problem(number, QString::number(c + 1), QStringLiteral("a cell in a column the header does not name"));
        }
        TProvision_Row row{number, cells[nameAt], Join_Path(projects, cells[nameAt]), {}, false, {}};
        if (const QString why = New_Name_Problem(there, row.Name); !why.isEmpty()) {
            problem(number, nameColumn, why);
        } else {
            const QString identity = Name_Identity(row.Name);
            const auto earlier = names.constFind(identity);
            if (earlier == names.cend())
                names.insert(identity, {number, row.Name});
            else
                problem(number, nameColumn,
                        earlier->second == row.Name
                            ? QStringLiteral("%1 is already the name of row %2")
                                  .arg(Quoted(row.Name))
                                  .arg(earlier->first)
                            : QStringLiteral("%1 is already the name of row %2 (%3), and names that differ only in "
                                             "letter case or Unicode normalisation are one name on Windows or macOS")
                                  .arg(Quoted(row.Name))
                                  .arg(earlier->first)
                                  .arg(Quoted(earlier->second)));
        }

        // The template's texts, overridden by the row's cells; an empty cell keeps the template's value.
        TXml_Document xml;
        xml.Copy_Of(templateXml);
        // A list's cell by its item's text or its index, as the settings dialog shows the list.
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (keys[c].isEmpty() || cells[c].isEmpty())
                continue;
            QString wrong;
            const QString stored = Stored_Value(keys[c], cells[c], wrong);
            if (!wrong.isEmpty())
                problem(number, keys[c], wrong);
            else
                Set_Key_Text(xml, keys[c], stored);
        }
        for (qsizetype a = 0; a < qsizetype(std::size(Address_Columns)); ++a) {
            const QString cell = addressAt[a] >= 0 ? cells[addressAt[a]] : QString();
            if (cell.isEmpty())
                continue;
            QString parts[4];
            QString wrong;
            if (!Split_Address_Cell(cell, parts, wrong)) {
                problem(number, QLatin1String(Address_Columns[a].Name), wrong);
                continue;
            }
            for (int byte = 0; byte < 4; ++byte)
                Set_Key_Text(xml, Octet_Key(Address_Columns[a].Row, byte), parts[byte]);
        }
        if (problemCount > before)
            continue;
        // The rules, each failing one told: a failing cell of the row is set back to the template's value (which
        // passes them) and the rules asked again.
        QSet<QString> setBack;
        for (TSend_Verdict verdict = Send_Verdict(&xml, Cli_Text); !verdict.May_Send();
             verdict = Send_Verdict(&xml, Cli_Text)) {
            const auto [at, column] = columnOf(verdict.Key);
            const bool fromRow = at >= 0 && !cells[at].isEmpty();
            problem(number,
                    verdict.Key.isEmpty() ? QStringLiteral("-")
                    : fromRow             ? column
                                          : verdict.Key + QStringLiteral(" (the template's value)"),
                    Bounded(verdict.Reason));
            if (!fromRow || setBack.contains(verdict.Key))
                break;
            setBack.insert(verdict.Key);
            const QDomElement kept = Find_Child(templateRoot, verdict.Key);
            Set_Key_Text(xml, verdict.Key, kept.isNull() ? QString() : kept.text());
        }
        if (problemCount > before)
            continue;
        row.Fields = ParGen_Fields_From(xml);
        row.Ethernet = row.Fields.Device_Type_Type == 1;
        // A text the rules do not look at (an address while its category is off) must still be one the
        // writer accepts.
        try {
            TXml_Document saved;
            Build_ParGen(saved, row.Fields);
            saved.To_Checked_Bytes(Native(Join_Path(row.Dir, ParGen_File_Name)));
        } catch (const EQuillon_Error &error) {
            problem(number, QStringLiteral("-"), Bounded(error.Text()));
            continue;
        }
        if (update) {
            const qsizetype ipAt = addressAt[0];
            const qsizetype wanted = row.Ethernet ? ipAt : portAt;
            row.Address = wanted >= 0 ? cells[wanted].trimmed() : QString();
            if (row.Address.isEmpty()) {
                problem(number, row.Ethernet ? QStringLiteral("ip") : portColumn,
                        row.Ethernet ? QStringLiteral("the device is updated over Ethernet: --update needs its address")
                                     : QStringLiteral("the device is updated over a serial port: --update needs it"));
                continue;
            }
        }
        rows << row;
    }
    if (!problems.isEmpty())
        return refuse();

    // All or nothing, whenever the run ends: staged, committed by a journal, then moved into place.
    QList<TProvision_Entry> entries;
    entries.reserve(rows.size());
    for (const TProvision_Row &row : std::as_const(rows))
        entries.append({row.Name, QStringLiteral("row %1").arg(row.Number), row.Fields});
    try {
        if (const QString late = Create_Configurations(projects, entries); !late.isEmpty())
            return Fail(err, late);
    } catch (const EQuillon_Error &error) {
        err << "quillon-cli: " << error.Text() << '\n';
        report.Refused({}, 0);
        return Fail(err, QStringLiteral("nothing was created"));
    }
    for (const TProvision_Row &row : std::as_const(rows)) {
        out << Native(row.Dir) << ": ParGen.xml, bin/bank.bin, bin/bankK.bin\n";
        report.Created(row.Number, row.Name, Native(row.Dir));
    }
    out << Counted(rows.size(), QStringLiteral("configuration"), QStringLiteral("configurations")) << " created\n";
    if (!update)
        return report.Done(Exit_Ok);

    // Each one as quillon-cli update updates it, in table order. The exit code is the first failed update's.
    QStringList failed;
    int code = Exit_Ok;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const TProvision_Row &row = rows[r];
        out << "row " << row.Number << ": update of " << row.Name << '\n';
        out.flush();
        TCli_Update_Request request;
        request.Config_Dir = row.Dir;
        (row.Ethernet ? request.Ip : request.Port) = row.Address;
        request.Option = call.Option.toInt();
        request.Read_Back = !call.Has(Opt_No_Read_Back);
        QJsonObject run;
        const int rowCode = Update_Device(request, out, err, &run);
        report.Updated(r, run);
        out.flush();
        err.flush();
        if (rowCode == Exit_Ok)
            continue;
        if (code == Exit_Ok)
            code = rowCode;
        failed << QStringLiteral("row %1 (%2): exit code %3").arg(row.Number).arg(row.Name).arg(rowCode);
        if (!call.Has(Opt_Keep_Going) || Is_Cancelled_Exit(rowCode)) {
            const qsizetype left = rows.size() - r - 1;
            err << "quillon-cli: the update of row " << row.Number << " (" << row.Name << ") failed (exit code "
                << rowCode << "); " << Counted(left, QStringLiteral("row"), QStringLiteral("rows"))
                << (left == 1 ? " after it was" : " after it were") << " not updated\n";
            return report.Done(code);
        }
    }
    for (const QString &line : std::as_const(failed))
        err << "quillon-cli: update failed: " << line << '\n';
    return report.Done(code);
}

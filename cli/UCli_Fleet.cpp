// quillon-cli update of several configurations: one after the other, each to its own converter, and a summary.

#include "UCli_Command.h"
#include "UCli_Update.h"
#include "UCsv_Table.h"

#include "UFleet.h"

#include "UGround.h"
#include "USent_Record.h"
#include "USheet_Content.h"
#include "UWorkspace.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QHash>

#include <optional>

namespace {

// name -> (column, target) from a table of name,port or name,ip, read as provision reads its table. Exit_Ok, or
// the exit code with the reasons on err: a table that cannot be read is input that cannot be read.
int Read_Targets(const QString &path, const QString &encoding, QHash<QString, std::pair<QString, QString>> &targets,
                 QTextStream &err)
{
    TCsv_Table table;
    try {
        table = Read_Csv_Table(path, encoding);
    } catch (const EQuillon_Error &error) {
        return Fail(err, error.Text(), Exit_Usage);
    }
    const qsizetype nameAt = Column_Of(table.Header, QStringLiteral("name"));
    const qsizetype portAt = Column_Of(table.Header, QStringLiteral("port"));
    const qsizetype ipAt = Column_Of(table.Header, QStringLiteral("ip"));
    if (table.Header.size() != 2 || nameAt != 0 || (portAt != 1 && ipAt != 1))
        return Fail(err, QStringLiteral("%1: the header must be name,port or name,ip").arg(Native(path)));
    const QString column = portAt == 1 ? QStringLiteral("port") : QStringLiteral("ip");
    QStringList problems;
    for (qsizetype r = 0; r < table.Row_Count(); ++r) {
        const QStringList row = table.Row(r);
        const QString name = row.value(0).trimmed();
        const QString target = row.value(1).trimmed();
        QString parts[4];
        QString problem;
        if (name.isEmpty() || target.isEmpty())
            problem = QStringLiteral("a name and a %1 are needed").arg(column);
        else if (ipAt != 1 || Split_Address_Cell(target, parts, problem))
            targets.insert(name, {column, target});
        if (!problem.isEmpty())
            problems.append(QStringLiteral("row %1: %2").arg(table.Row_Number(r)).arg(problem));
    }
    Write_Capped(err, Native(path) + QStringLiteral(", "), problems);
    return problems.isEmpty() ? Exit_Ok : Exit_Failed;
}

// --report FILE.pdf: the summary as a PDF; false, the reason said, when it cannot be written.
bool Write_Fleet_Report(const TCli_Call &call, const QString &workspace, const QList<TFleet_Member> &members)
{
    if (!call.Has(Opt_Report_Pdf))
        return true;
    const TSheet_Renderer render = Cli_Sheet_Renderer(call.Err);
    if (!render)
        return false;
    try {
        Write_Fleet_Pdf(call.Report, members, workspace, render);
    } catch (const EQuillon_Error &error) {
        Fail(call.Err, error.Text());
        return false;
    }
    return true;
}

} // namespace

int Update_Fleet(const TCli_Call &call)
{
    if (call.Has(Opt_Pending) && !call.Arguments.isEmpty())
        return Usage(call.Err, QStringLiteral("--pending takes no configuration: it updates every one not in sync"));
    if (!call.Has(Opt_Pending) && call.Arguments.isEmpty())
        return Usage(call.Err, QStringLiteral("update needs CONFIG_DIR, several, or --pending"));
    if (call.Has(Opt_Port) || call.Has(Opt_Ip))
        return Usage(call.Err, QStringLiteral("--port and --ip name one device: give several configurations their "
                                              "targets with --targets FILE.csv"));
    const QString workspace = Call_Workspace(call);
    QList<TFleet_Member> members;
    if (call.Has(Opt_Pending)) {
        members = Fleet_Members(Workspace_At(workspace), true);
    } else {
        for (const QString &argument : call.Arguments)
            members.append(Fleet_Member(Configuration_At(Named_Config_Dir(call, argument))));
    }
    QHash<QString, std::pair<QString, QString>> targets;
    if (call.Has(Opt_Targets)) {
        if (const int code = Read_Targets(call.Targets, call.Encoding, targets, call.Err))
            return code;
    }
    // Every target known before anything starts.
    QStringList unknown;
    for (TFleet_Member &member : members) {
        if (const auto given = targets.find(member.Name); given != targets.end())
            (given->first == u"ip" ? member.Ip : member.Port) = given->second;
        else
            Fill_Known_Target(member);
        if (!member.Has_Target())
            unknown.append(member.Name);
    }
    if (!unknown.isEmpty()) {
        for (const QString &name : std::as_const(unknown))
            call.Err << "quillon-cli: " << Escaped_Controls(name)
                     << ": no known target (never sent, and no Ethernet address of its own): give it in --targets "
                        "FILE.csv (name,port or name,ip)\n";
        return Exit_Failed;
    }
    if (members.isEmpty()) {
        call.Out << "nothing to update: every configuration is in sync\n";
        return Write_Fleet_Report(call, workspace, members) ? Exit_Ok : Exit_Failed;
    }

    // The exit code of the first update that failed: the fleet's, so that 3, 4 and 5 keep their meaning.
    int failed = 0;
    bool stopping = false;
    int stopped = 0;
    const bool json = call.Has(Opt_Json);
    // With --json standard output holds the array alone: each update's own lines go to standard error.
    QTextStream &lines = json ? call.Err : call.Out;
    for (qsizetype i = 0; i < members.size(); ++i) {
        TFleet_Member &member = members[i];
        if (stopping)
            continue;
        call.Err << '[' << i + 1 << '/' << members.size() << "] " << Escaped_Controls(member.Name) << " -> "
                 << Escaped_Controls(member.Target()) << " ...\n";
        call.Err.flush();
        const QStringList before = Sent_Run_Ids(member.Dir);
        QElapsedTimer clock;
        clock.start();
        const int code = Update_Device(TCli_Update_Request{member.Dir, call.Workspace, member.Port, member.Ip,
                                                           call.Option.toInt(), !call.Has(Opt_No_Read_Back),
                                                           call.Has(Opt_Force_Target)},
                                       lines, call.Err);
        member.Duration_S = clock.elapsed() / 1000.0;
        member.Exit_Code = code;
        // The run this update kept, when it got as far as its updater.
        const QStringList after = Sent_Run_Ids(member.Dir);
        const TSent_Run kept = !after.isEmpty() && !before.contains(after.first())
                                   ? Read_Sent_Run(member.Dir, after.first())
                                   : TSent_Run();
        member.Ending = !kept.Id.isEmpty() && kept.Problem.isEmpty() ? Ending_Name(kept.Ending) : Fleet_Not_Started;
        if (kept.Exit_Code)
            member.Exit_Code = kept.Exit_Code;
        // The exit code the JSON, the summary and the record give: the updater's own where it exited.
        call.Err << '[' << i + 1 << '/' << members.size() << "] " << Escaped_Controls(member.Name) << ": "
                 << member.Ending << " (exit code " << *member.Exit_Code << "), "
                 << QString::number(member.Duration_S, 'f', 1) << " s\n";
        lines.flush();
        call.Err.flush();
        if (!failed)
            failed = code;
        // Ctrl-C and its kin stop the running updater and the rest.
        if (Is_Cancelled_Exit(code))
            stopped = code;
        const TFleet_Outcome outcome = code == 0                                           ? TFleet_Outcome::Updated
                                       : Fleet_Outcome(member) == TFleet_Outcome::Cancelled ? TFleet_Outcome::Cancelled
                                                                                            : TFleet_Outcome::Failed;
        stopping = stopped || Fleet_Stops_After(outcome, call.Has(Opt_Keep_Going));
    }
    int updated = 0, notUpdated = 0, skipped = 0;
    for (const TFleet_Member &member : std::as_const(members))
        (member.Ending == Fleet_Skipped ? skipped : member.Exit_Code == 0 ? updated : notUpdated)++;
    if (json) {
        QJsonArray array;
        for (const TFleet_Member &member : std::as_const(members))
            array.append(QJsonObject{{QStringLiteral("name"), member.Name},
                                     {QStringLiteral("target"), member.Target()},
                                     {QStringLiteral("ending"), member.Ending},
                                     {QStringLiteral("exit_code"),
                                      member.Exit_Code ? QJsonValue(*member.Exit_Code) : QJsonValue()},
                                     {QStringLiteral("duration_s"), member.Duration_S}});
        call.Out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else {
        call.Out << "summary:\n";
        for (const TFleet_Member &member : std::as_const(members)) {
            call.Out << "  " << Escaped_Controls(member.Name) << "  " << Escaped_Controls(member.Target()) << "  "
                     << member.Ending;
            if (member.Ending != Fleet_Skipped)
                call.Out << "  " << QString::number(member.Duration_S, 'f', 1) << " s";
            call.Out << '\n';
        }
        call.Out << updated << " updated, " << notUpdated << " failed, " << skipped << " skipped\n";
    }
    const bool reported = Write_Fleet_Report(call, workspace, members);
    return stopped ? stopped : failed ? failed : reported ? Exit_Ok : Exit_Failed;
}

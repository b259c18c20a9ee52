// quillon-cli ports and update: the serial ports, and a device updated as the update dialog does it.

#include "UCli_Update.h"

#include "UCli_Command.h"

#include "UAnsi_Paths.h"
#include "UAtomic_File.h"
#include "UGround.h"
#include "UEcho_Client.h"
#include "UFleet.h"
#include "ULanguage.h"
#include "UParGen_File.h"
#include "USent_Record.h"
#include "USaveBincc.h"
#include "UUpdate_Logic.h"
#include "UUpdate_Pipeline.h"
#include "UUpdater_Lock.h"
#include "UUpdater_Run.h"
#include "UXml_Document.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>

#include <csignal>
#include <iterator>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The signal that asked quillon-cli to end while an updater ran (0: none). Set by the handler, read by a timer.
volatile std::sig_atomic_t Stop_Signal = 0;

#ifdef Q_OS_WIN
BOOL WINAPI Console_Stop(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    Stop_Signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    return TRUE;
}
#endif

// While it lives, Ctrl-C, SIGTERM and SIGHUP (Ctrl-C, Ctrl-Break and closing the console on Windows) end the
// updater and are recorded instead of ending quillon-cli at once and leaving the updater running unrecorded.
class TStop_Signals
{
public:
    TStop_Signals()
    {
        Stop_Signal = 0;
#ifdef Q_OS_WIN
        SetConsoleCtrlHandler(Console_Stop, TRUE);
#else
        struct sigaction action = {};
        action.sa_handler = [](int signal) { Stop_Signal = signal; };
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &action, &Previous[i]);
#endif
    }
    ~TStop_Signals()
    {
#ifdef Q_OS_WIN
        SetConsoleCtrlHandler(Console_Stop, FALSE);
#else
        for (size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &Previous[i], nullptr);
#endif
    }

private:
#ifndef Q_OS_WIN
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction Previous[std::size(Signals)];
#endif
};

// The workspace is the directory that holds PROJECTS: MASTER, the updaters and Ethernet_Update.xml are there.
// Empty workspace and a reason when configDir is no configuration of one.
QString Workspace_Of(const TCli_Update_Request &request, TWorkspace &workspace, TConfiguration &configuration)
{
    const QFileInfo conf(Config_Of_Workspace(request.Workspace, request.Config_Dir));
    if (!conf.isDir())
        return QStringLiteral("%1 is not a directory").arg(Native(request.Config_Dir));
    const QDir projects = QFileInfo(conf.absoluteFilePath()).dir();
    if (projects.dirName() != QStringLiteral("PROJECTS"))
        return QStringLiteral("%1 is not a configuration of a workspace (WORKSPACE/PROJECTS/NAME)")
            .arg(Native(request.Config_Dir));
    QDir dir = projects;
    dir.cdUp();
    if (!request.Workspace.isEmpty() && dir.canonicalPath() != QDir(request.Workspace).canonicalPath())
        return QStringLiteral("%1 is not a configuration of the workspace %2")
            .arg(Native(request.Config_Dir), request.Workspace);
    workspace = Workspace_At(dir.absolutePath());
    configuration = Configuration_Of(workspace, conf.fileName());
    return QString();
}

// What the pipeline does, as lines on the terminal.
void Show_Progress(QTextStream &out, TUpdate_Stage stage, const TUpdate_Result &sofar, const TUpdate_Request &request)
{
    switch (stage) {
    case TUpdate_Stage::Images_Written:
        out << Native(Bank_File_Path(request.Configuration.Dir)) << ": " << sofar.Sent.Param_Block.size()
            << " bytes\n";
        out << Native(BankK_File_Path(request.Configuration.Dir)) << ": " << sofar.Sent.Bank_Image.size()
            << " bytes\n";
        for (const QString &note : std::as_const(sofar.Record.Notes))
            out << "note: " << note << '\n';
        break;
    case TUpdate_Stage::Echo_Check:
        out << "echo check of " << request.Address << " ...\n";
        break;
    case TUpdate_Stage::Echo_Answered:
        out << "echo check: " << sofar.Echo_Replies << " replies from " << request.Address << '\n';
        break;
    case TUpdate_Stage::Parameters_Written:
        out << "written: " << Native(Join_Path(request.Workspace.Program_Dir, Ethernet_Update_File_Name)) << '\n';
        break;
    case TUpdate_Stage::Updater_Starting:
        out << "running: " << Native(sofar.Record.Program);
        for (const QString &argument : std::as_const(sofar.Record.Arguments))
            out << ' ' << argument;
        out << '\n';
        break;
    }
    out.flush();
}

// Awaits the updater: Ctrl-C and its kin cancel it, and what it adds to its output file is shown as it comes.
void Wait_Showing_Output(TUpdater_Run &run, QTextStream &out)
{
    const TStop_Signals stopSignals;
    QEventLoop loop;
    QObject::connect(&run, &TUpdater_Run::Ended, &loop, &QEventLoop::quit);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&run] {
        if (Stop_Signal != 0)
            run.Cancel();
    });
    watch.start(50);
    QFile output(run.Output_File);
    QStringDecoder decoder(QStringConverter::Utf8);
    QTimer echo;
    const auto show = [&] {
        if (output.isOpen()) {
            out << decoder.decode(output.readAll());
            out.flush();
        }
    };
    if (!run.Output_File.isEmpty() && output.open(QIODevice::ReadOnly)) {
        QObject::connect(&echo, &QTimer::timeout, &echo, show);
        echo.start(100);
    }
    if (run.Running())
        loop.exec();
    show();
}

int Update_Ending(const TUpdate_Result &result, const TUpdate_Request &request, QTextStream &out, QTextStream &err)
{
    const QString base = QFileInfo(result.Record.Program).completeBaseName();
    const TUpdate_Record &record = result.Record;
    switch (result.Ending) {
    case TUpdate_Ending::Refused:
    case TUpdate_Ending::Busy:
        return Fail(err, result.Message);
    case TUpdate_Ending::Other_Target:
        return Fail(err, QStringLiteral("warning: %1 Nothing was sent; --force-target sends it there.").arg(result.Message));
    case TUpdate_Ending::Wrong_Way:
        return Fail(err, result.Message + (request.Way == TUpdate_Way::Ethernet ? QStringLiteral(": update it with --port")
                                                                                : QStringLiteral(": update it with --ip")));
    case TUpdate_Ending::Echo_Unanswered:
        return Fail(err, QStringLiteral("%1 (%2 unanswered)")
                             .arg(Lang(1036), Counted(result.Echo_Attempts, QStringLiteral("attempt"),
                                                      QStringLiteral("attempts"))));
    case TUpdate_Ending::Echo_Failed:
        return Fail(err, Lang(1037) + (result.Message.isEmpty() ? QString() : QStringLiteral(": ") + result.Message));
    case TUpdate_Ending::Aborted:
        // The echo check ended on Ctrl-C: a cancel like one while the updater runs.
        Fail(err, Lang(1037) + (result.Message.isEmpty() ? QString() : QStringLiteral(": ") + result.Message));
        return Cancelled_Exit(Stop_Signal != 0 ? int(Stop_Signal) : SIGINT);
    case TUpdate_Ending::Not_Started:
    case TUpdate_Ending::Ran:
        break;
    }
    if (!result.Log_Problem.isEmpty()) {
        Fail(err, QStringLiteral("the run could not be recorded in update.log: %1").arg(result.Log_Problem));
        if (result.Ending == TUpdate_Ending::Ran && record.End == TRun_End::Exited)
            out << base << " ended with exit code " << record.Exit_Code << '\n';
        return Exit_Failed;
    }
    if (result.Ending == TUpdate_Ending::Not_Started)
        return Fail(err, result.Message);
    switch (record.End) {
    case TRun_End::Exited:
        if (record.Exit_Code == 0) {
            out << base << " ended with exit code 0\n";
            return Exit_Ok;
        }
        return Fail(err, QStringLiteral("%1 ended with exit code %2").arg(base).arg(record.Exit_Code),
                    Exit_Updater_Failed);
    case TRun_End::Crashed:
        return Fail(err, QStringLiteral("%1 ended abnormally (it crashed or was killed)").arg(base),
                    Exit_Updater_Crashed);
    case TRun_End::Limit_Reached:
        return Fail(err,
                    QStringLiteral("%1 did not end within %2 s; it goes on running (process %3)")
                        .arg(base)
                        .arg(record.Limit_Ms / 1000)
                        .arg(result.Updater_Pid),
                    Exit_Updater_Limit);
    case TRun_End::Cancelled:
        Fail(err, QStringLiteral("%1 was stopped on request after %2 s, with the processes it started")
                      .arg(base)
                      .arg(record.Elapsed_Ms / 1000));
        return Cancelled_Exit(Stop_Signal != 0 ? int(Stop_Signal) : SIGINT);
    case TRun_End::Not_Started:
        break;
    }
    return Fail(err, record.Error_Text);
}

// How an update ended, as update --json names it: as a fleet's member's ending, and why nothing was sent when it
// was refused before its updater.
QString Ending_Of_Update(const TUpdate_Result &result)
{
    switch (result.Ending) {
    case TUpdate_Ending::Refused:
        return QStringLiteral("refused");
    case TUpdate_Ending::Wrong_Way:
        return QStringLiteral("wrong-way");
    case TUpdate_Ending::Busy:
        return QStringLiteral("busy");
    case TUpdate_Ending::Other_Target:
        return QStringLiteral("other-target");
    case TUpdate_Ending::Echo_Unanswered:
        return QStringLiteral("echo-unanswered");
    case TUpdate_Ending::Echo_Failed:
        return QStringLiteral("echo-failed");
    case TUpdate_Ending::Aborted:
    case TUpdate_Ending::Not_Started:
    case TUpdate_Ending::Ran:
        break;
    }
    return Fleet_Ending(result);
}

// The run as update --json prints it: ending, the updater's exit code, duration, target and what was sent (the
// run kept in sent/, as history --json shows it).
QJsonObject Update_Object(const TUpdate_Result &result, const TUpdate_Request &request, double seconds)
{
    const bool exited = result.Ending == TUpdate_Ending::Ran && result.Record.End == TRun_End::Exited;
    QJsonObject object{
        {QStringLiteral("configuration"), Native(request.Configuration.Dir)},
        {QStringLiteral("kind"), request.Way == TUpdate_Way::Ethernet ? QStringLiteral("ethernet")
                                                                      : QStringLiteral("serial")},
        {QStringLiteral("target"), request.Way == TUpdate_Way::Ethernet ? request.Address : request.Port.Name},
        {QStringLiteral("option"), request.Option},
        {QStringLiteral("ending"), Ending_Of_Update(result)},
        {QStringLiteral("exit_code"), exited ? QJsonValue(result.Record.Exit_Code) : QJsonValue()},
        {QStringLiteral("duration_s"), seconds},
        {QStringLiteral("message"), result.Message.isEmpty() ? QJsonValue() : QJsonValue(result.Message)},
        {QStringLiteral("sent"), QJsonValue()}};
    if (result.Kept) {
        QJsonObject sent = QJsonDocument::fromJson(Run_Json_Bytes(*result.Kept)).object();
        sent.insert(QStringLiteral("id"), result.Kept->Id);
        object.insert(QStringLiteral("sent"), sent);
    }
    return object;
}

} // namespace

int Update_Device(const TCli_Update_Request &request, QTextStream &out, QTextStream &err, QJsonObject *json)
{
    TUpdate_Request update;
    QElapsedTimer clock;
    clock.start();
    const QString problem = Workspace_Of(request, update.Workspace, update.Configuration);
    if (!problem.isEmpty()) {
        if (json)
            *json = QJsonObject{{QStringLiteral("configuration"), Native(request.Config_Dir)},
                                {QStringLiteral("ending"), QStringLiteral("refused")},
                                {QStringLiteral("exit_code"), QJsonValue()},
                                {QStringLiteral("message"), problem},
                                {QStringLiteral("sent"), QJsonValue()}};
        return Fail(err, problem);
    }
    if (!request.Ip.isEmpty()) {
        QString parts[4];
        if (!Split_IP_Address(request.Ip, parts[0], parts[1], parts[2], parts[3]))
            return Fail(err, QStringLiteral("\"%1\" is not a dotted IPv4 address").arg(request.Ip));
        update.Way = TUpdate_Way::Ethernet;
        update.Address = QStringList{parts[0], parts[1], parts[2], parts[3]}.join(u'.');
    } else {
        update.Port = Port_Named(request.Port, List_COM_Ports());
    }
    update.Option = request.Option;
    update.Read_Back = request.Read_Back;
    update.Force_Target = request.Force_Target;
    try {
        Load_Default_Language();
    } catch (const EQuillon_Error &error) {
        return Fail(err, error.Text());
    }
    TUpdate_Pipeline pipeline;
    pipeline.Texts = Cli_Text;
    // The terminal's user reads the permission problem as the same text.
    pipeline.Port_Check = [](const QString &location) { return Port_Permission_Problem(location); };
    pipeline.Wait = [&out](TUpdater_Run &run, const QString &) { Wait_Showing_Output(run, out); };
    pipeline.On_Progress = [&out, &update](TUpdate_Stage stage, const TUpdate_Result &sofar) {
        Show_Progress(out, stage, sofar, update);
    };
    const TUpdate_Result result = pipeline.Run(update);
    if (json)
        *json = Update_Object(result, update, clock.elapsed() / 1000.0);
    return Update_Ending(result, update, out, err);
}

int Cli_Update(const TCli_Call &call)
{
    const bool oneDevice = call.Has(Opt_Port) || call.Has(Opt_Ip);
    if (call.Arguments.size() != 1 || call.Has(Opt_Pending) || call.Has(Opt_Targets) ||
        (call.Has(Opt_Json) && !oneDevice) || call.Has(Opt_Report_Pdf))
        return Update_Fleet(call);
    if (!oneDevice)
        return Usage(call.Err, QStringLiteral("update needs either --port or --ip"));
    const TCli_Update_Request request{Named_Config_Dir(call, call.Arguments[0]),
                                      call.Workspace,
                                      call.Port,
                                      call.Ip,
                                      call.Option.toInt(),
                                      !call.Has(Opt_No_Read_Back),
                                      call.Has(Opt_Force_Target)};
    if (!call.Has(Opt_Json))
        return Update_Device(request, call.Out, call.Err);
    // Standard output holds the object alone: the run's lines go to standard error.
    QJsonObject run;
    const int code = Update_Device(request, call.Err, call.Err, &run);
    call.Out << QJsonDocument(run).toJson(QJsonDocument::Indented);
    return code;
}

int Cli_Ports(const TCli_Call &call)
{
    for (const TSerial_Port &port : List_COM_Ports())
        call.Out << port.Name << '\n';
    return Exit_Ok;
}

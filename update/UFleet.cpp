#include "UFleet.h"

#include "UGround.h"
#include "UImage_Keys.h"
#include "USaveBincc.h"
#include "USent_Record.h"

#include <QDir>

#include <algorithm>

TFleet_Member Fleet_Member(const TConfiguration &configuration)
{
    TFleet_Member member;
    member.Name = configuration.Name;
    member.Dir = configuration.Dir;
    return member;
}

QList<TFleet_Member> Fleet_Members(const TWorkspace &workspace, bool pendingOnly)
{
    QStringList names = QDir(workspace.Projects_Dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), Natural_Less);
    QList<TFleet_Member> members;
    for (const QString &name : std::as_const(names)) {
        const TConfiguration configuration = Configuration_Of(workspace, name);
        if (!pendingOnly || Config_Status(configuration.Dir).State != TSend_State::In_Sync)
            members.append(Fleet_Member(configuration));
    }
    return members;
}

void Fill_Known_Target(TFleet_Member &member)
{
    const std::optional<TSent_Run> last = Last_Success(member.Dir);
    // ParGen.xml is read only when no run tells the target.
    std::optional<TConfig_Images> images;
    if (!last) {
        try {
            images = Make_Config_Data(Join_Path(member.Dir, ParGen_File_Name));
        } catch (const EQuillon_Error &) {
            // The update itself names what is wrong with ParGen.xml.
        }
    }
    Fill_Known_Target(member, last, images ? &*images : nullptr);
}

void Fill_Known_Target(TFleet_Member &member, const std::optional<TSent_Run> &lastSuccess,
                       const TConfig_Images *images)
{
    if (lastSuccess)
        (lastSuccess->Kind == u"ethernet" ? member.Ip : member.Port) = lastSuccess->Target;
    else if (images)
        member.Ip = Device_Ethernet_Address(*images);
}

void Set_Fleet_Target(TFleet_Member &member, const QString &text)
{
    const QString target = text.trimmed();
    QString parts[4];
    member.Port.clear();
    member.Ip.clear();
    if (Split_IP_Address(target, parts[0], parts[1], parts[2], parts[3]))
        member.Ip = QStringList{parts[0], parts[1], parts[2], parts[3]}.join(u'.');
    else
        member.Port = target;
}

TSerial_Port Port_Named(const QString &port, const QList<TSerial_Port> &listed)
{
    TSerial_Port chosen{port, QString(), QString(), QString(), QString()};
    for (const TSerial_Port &one : listed) {
        if (one.Name == port || one.Location == port)
            chosen = one;
    }
    if (chosen.Location.isEmpty()) {
#ifdef Q_OS_WIN
        chosen.Name = port.startsWith(QStringLiteral("\\\\.\\")) ? port.mid(4) : port;
        chosen.Location = QStringLiteral("\\\\.\\") + chosen.Name;
#else
        chosen.Location = port.startsWith(u'/') ? port : QStringLiteral("/dev/") + port;
#endif
    }
    return chosen;
}

TFleet_Outcome Fleet_Outcome(const TFleet_Member &member)
{
    if (member.Ending == Fleet_Skipped)
        return TFleet_Outcome::Skipped;
    if (member.Ending == Ending_Name(TRun_Ending::Success))
        return TFleet_Outcome::Updated;
    if (member.Ending == Ending_Name(TRun_Ending::Cancelled))
        return TFleet_Outcome::Cancelled;
    return TFleet_Outcome::Failed;
}

bool Fleet_Stops_After(TFleet_Outcome outcome, bool keepGoing)
{
    switch (outcome) {
    case TFleet_Outcome::Cancelled:
        return true;
    case TFleet_Outcome::Failed:
        return !keepGoing;
    case TFleet_Outcome::Updated:
    case TFleet_Outcome::Skipped:
        break;
    }
    return false;
}

QString Fleet_Ending(const TUpdate_Result &result)
{
    switch (result.Ending) {
    case TUpdate_Ending::Ran:
        return Ending_Name(Ending_Of(result.Record.End, result.Record.Exit_Code));
    case TUpdate_Ending::Aborted:
        return Ending_Name(TRun_Ending::Cancelled);
    default:
        return Fleet_Not_Started;
    }
}

QString Fleet_Ending_Text(const TFleet_Member &member, TText_Source texts)
{
    if (member.Ending == Fleet_Skipped)
        return texts(625);
    TSent_Run run;
    for (TRun_Ending ending : {TRun_Ending::Success, TRun_Ending::Failed, TRun_Ending::Crashed, TRun_Ending::Cancelled,
                               TRun_Ending::Limit, TRun_Ending::Not_Started}) {
        if (member.Ending == Ending_Name(ending))
            run.Ending = ending;
    }
    run.Exit_Code = member.Exit_Code;
    return Run_Ending_Text(run, texts);
}

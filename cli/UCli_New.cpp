// quillon-cli new and set: a configuration made as steps 1 and 2 of the window make it with OK, and one changed as
// the settings dialog changes it, without a window.

#include "UCli_Command.h"

#include "UAtomic_File.h"
#include "UGround.h"
#include "UWorkspace.h"
#include "ULanguage.h"
#include "UParGen_File.h"
#include "UProvision_Journal.h"
#include "URegular_File.h"
#include "USaveBincc.h"
#include "UUpdate_Pipeline.h"
#include "UXml_Document.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

// Sets each KEY=VALUE of arguments in xml, a list's value by its item's text or index. Exit_Ok; else the exit
// code, with the reasons on err and then nothing (what was not made or not changed).
int Set_Key_Values(const QStringList &arguments, TXml_Document &xml, QTextStream &err, const QString &nothing)
{
    QSet<QString> given;
    QStringList problems;
    for (const QString &argument : arguments) {
        const qsizetype equals = argument.indexOf(u'=');
        const QString key = argument.left(equals);
        if (equals < 0)
            return Usage(err, QStringLiteral("%1 is not KEY=VALUE").arg(Quoted(argument)));
        if (!ParGen_Keys.contains(key))
            return Usage(err, QStringLiteral("%1 is no ParGen.xml key; %2").arg(Quoted(key), Valid_Keys_Text()));
        if (given.contains(key))
            return Usage(err, QStringLiteral("%1 is given twice").arg(key));
        given.insert(key);
        QString wrong;
        const QString stored = Stored_Value(key, argument.mid(equals + 1), wrong);
        if (!wrong.isEmpty())
            problems << key + QStringLiteral(": ") + wrong;
        else
            Set_Key_Text(xml, key, stored);
    }
    if (!problems.isEmpty()) {
        Write_Capped(err, QString(), problems);
        return Fail(err, nothing);
    }
    // OK's checks.
    const TSend_Verdict verdict = Send_Verdict(&xml, Cli_Text);
    if (!verdict.May_Send()) {
        Fail(err, (verdict.Key.isEmpty() ? QString() : verdict.Key + QStringLiteral(": ")) + verdict.Reason);
        return Fail(err, nothing);
    }
    return Exit_Ok;
}

} // namespace

int Cli_New(const TCli_Call &call)
{
    QString configDir = call.Arguments[0];
    QTextStream &out = call.Out;
    QTextStream &err = call.Err;
    Load_Default_Language();
    if (!Resolve_In_Workspace(call, configDir))
        return Exit_Failed;
    // Step 1: the name, by the rules of the new-configuration dialog.
    const QString dir = QDir::cleanPath(configDir);
    const QFileInfo dirInfo(dir);
    const QString parent = dirInfo.absolutePath();
    if (!QFileInfo(parent).isDir())
        return Fail(err, QStringLiteral("%1 cannot be made: %2 is not a directory").arg(Native(dir), Native(parent)));
    if (const QString problem = New_Name_Problem(parent, dirInfo.fileName()); !problem.isEmpty())
        return Fail(err, problem);

    // Step 2: the values the settings dialog shows for a new configuration, with the ones given in their place.
    TXml_Document xml;
    Build_ParGen(xml, No_File_Fields());
    if (const int code = Set_Key_Values(call.Arguments.mid(1), xml, err, QStringLiteral("nothing was created")))
        return code;
    const TParGen_Fields fields = ParGen_Fields_From(xml);
    try {
        // The writer's checks: a text XML cannot hold is refused before anything is made.
        TXml_Document saved;
        Build_ParGen(saved, fields);
        saved.To_Checked_Bytes(Native(Join_Path(dir, ParGen_File_Name)));
        // The directory, ParGen.xml and the two images appear together or not at all.
        if (const QString late = Create_Configurations(parent, {{dirInfo.fileName(), Native(dir), fields}});
            !late.isEmpty())
            return Fail(err, late);
    } catch (const EQuillon_Error &error) {
        return Fail(err, error.Text());
    }
    out << Native(dir) << ": ParGen.xml, bin/bank.bin, bin/bankK.bin\n";
    return Exit_Ok;
}

int Cli_Set(const TCli_Call &call)
{
    QString dir = call.Arguments[0];
    QTextStream &err = call.Err;
    const QString nothing = QStringLiteral("nothing was changed");
    Load_Default_Language();
    if (!Resolve_In_Workspace(call, dir))
        return Exit_Failed;
    if (!QFileInfo(dir).isDir())
        return Fail(err, QStringLiteral("%1 is not a directory").arg(Native(dir)));
    const QString parGen = Join_Path(dir, ParGen_File_Name);
    if (!QFileInfo::exists(parGen))
        return Fail(err, QStringLiteral("%1: %2").arg(Native(dir), Cli_Text(1127)));
    TXml_Document xml;
    QByteArray before;
    try {
        before = Read_Regular_File(parGen, Xml_File_Limit);
        xml.Load_Bytes(before, Native(parGen));
    } catch (const EQuillon_Error &error) {
        return Fail(err, error.Text());
    }
    if (const int code = Set_Key_Values(call.Arguments.mid(1), xml, err, nothing))
        return code;
    // An updater may be reading bin/ now.
    if (const QString busy = Bin_Busy_Refusal(dir); !busy.isEmpty())
        return Fail(err, busy);
    // ParGen.xml as the settings dialog saves it, then the images built from those very bytes: a run killed
    // between the two leaves what OK in the window leaves (images that the next build or update makes anew).
    // When the images cannot be written the old ParGen.xml is put back.
    TConfig_Images images;
    QByteArray bytes;
    try {
        TXml_Document saved;
        Build_ParGen(saved, ParGen_Fields_From(xml));
        bytes = saved.To_Checked_Bytes(Native(parGen));
        images = Make_Config_Data_Bytes(bytes, Cli_Text);
        Save_Bytes_Atomically(parGen, bytes);
    } catch (const EQuillon_Error &error) {
        Fail(err, error.Text());
        return Fail(err, nothing);
    }
    try {
        Write_Config_Files(dir, images);
    } catch (const EQuillon_Error &error) {
        Fail(err, error.Text());
        try {
            Save_Bytes_Atomically(parGen, before);
        } catch (const EQuillon_Error &again) {
            Fail(err, again.Text());
            return Fail(err, QStringLiteral("ParGen.xml holds the new values and bin/ the old images: quillon-cli "
                                            "build makes them agree"));
        }
        return Fail(err, nothing);
    }
    call.Out << Native(dir) << ": ParGen.xml, bin/bank.bin, bin/bankK.bin\n";
    return Exit_Ok;
}

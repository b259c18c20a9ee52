// quillon-cli report: a configuration's commissioning sheet as a PDF.

#include "UCli_Command.h"

#include "UGround.h"
#include "ULanguage.h"
#include "ULanguage_Shipped.h"
#include "URegular_File.h"
#include "USheet_Content.h"
#include "USheet_Services.h"
#include "UWorkspace.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// The language NAME in force: the workspace's LANGUAGE/NAME.lng, else the shipped file of that name; false, the
// reason said, when there is neither or the file cannot be read (an input that cannot be read).
bool Load_Sheet_Language(const QString &workspace, const QString &name, QTextStream &err)
{
    Load_Default_Language();
    if (name.isEmpty() || name == u"English")
        return true;
    const QString file = Join_Path(workspace, QStringLiteral("LANGUAGE"), name + QStringLiteral(".lng"));
    if (Is_Plain_Directory_Name(name) && QFileInfo(file).isFile()) {
        try {
            Read_Language_File(file);
        } catch (const EQuillon_Error &error) {
            Fail(err, error.Text(), Exit_Usage);
            return false;
        }
        return true;
    }
    const QByteArray shipped = Shipped_Language_File(name + QStringLiteral(".lng"));
    if (!shipped.isEmpty()) {
        Apply_Language_Text(Decode_Language_Bytes(shipped));
        return true;
    }
    QStringList names;
    for (const QString &shippedFile : Shipped_Language_Files()) {
        if (shippedFile.endsWith(QStringLiteral(".lng")))
            names.append(shippedFile.chopped(4));
    }
    Fail(err,
         QStringLiteral("no language %1: %2 is not there, and the shipped languages are %3")
             .arg(Quoted(name), Native(file), names.join(QStringLiteral(", "))),
         Exit_Usage);
    return false;
}

// The workspace a configuration lies in: the one named, else the one whose PROJECTS holds it, else the
// program's own.
QString Workspace_Of(const TCli_Call &call, const QString &confDir)
{
    if (!call.Workspace.isEmpty())
        return call.Workspace;
    const QFileInfo parent(QFileInfo(confDir).absolutePath());
    if (parent.fileName() == u"PROJECTS")
        return parent.absolutePath();
    return Call_Workspace(call);
}

} // namespace

TSheet_Renderer Cli_Sheet_Renderer(QTextStream &err)
{
    if (const TSheet_Services *services = Sheet_Services())
        return services->Sheet_Pdf;
    Fail(err, QStringLiteral("the sheet module is not loaded: no PDF can be drawn"));
    return nullptr;
}

int Cli_Report(const TCli_Call &call)
{
    const QString confDir = Named_Config_Dir(call, call.Arguments[0]);
    const std::optional<TPage_Size> page = Page_Size_Named(call.Page.isEmpty() ? QStringLiteral("A4") : call.Page);
    if (!page)
        return Usage(call.Err, QStringLiteral("--page is A4 or Letter"));
    if (!QFileInfo(confDir).isDir())
        return Fail(call.Err, QStringLiteral("%1 is not a directory").arg(Native(confDir)));
    const QString workspace = Workspace_Of(call, confDir);
    if (!Load_Sheet_Language(workspace, call.Language, call.Err))
        return Exit_Usage;
    const TSheet_Renderer render = Cli_Sheet_Renderer(call.Err);
    if (!render)
        return Exit_Failed;
    try {
        Write_Sheet_Pdf(call.Output, Config_Sheet(workspace, confDir, QDateTime::currentDateTime(), Lang, *page),
                        render);
    } catch (const EQuillon_Error &error) {
        return Fail(call.Err, error.Text());
    }
    call.Out << Native(call.Output) << '\n';
    return Exit_Ok;
}

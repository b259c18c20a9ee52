#include "UCli.h"
#include "UConsole.h"
#include "UGround.h"
#include "USheet_Services.h"
#include "UWorkspace.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The program's directory before an application object exists (the sheet module lies beside the program).
QString Program_Dir_At_Start(const char *argv0)
{
#ifdef Q_OS_WIN
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    if (length > 0 && length < std::size(path))
        return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
#else
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.canonicalFilePath()).absolutePath();
#endif
    return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}

int Run_Program()
{
    QCoreApplication::setApplicationName(QStringLiteral("quillon-cli"));
    QCoreApplication::setApplicationVersion(Program_Version);
    TStd_Stream standardOutput(stdout);
    TStd_Stream standardError(stderr);
    QTextStream out(&standardOutput);
    QTextStream err(&standardError);
    const int code = Run_Cli(QCoreApplication::arguments(), out, err);
    out.flush();
    err.flush();
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    // A name whose bytes are not UTF-8 cannot be passed on unchanged: say so with the name as it is, rather
    // than fail later on a name the program changed while decoding it.
    // (On Windows the arguments come as UTF-16 from the system and are whole.)
#ifndef Q_OS_WIN
    if (const int bad = First_Non_Utf8_Argument(argc, argv); bad > 0) {
        std::fprintf(stderr,
                     "quillon-cli: %s: the name is not valid UTF-8, and quillon-cli opens names in UTF-8 only\n",
                     argv[bad]);
        return 1;
    }
#endif
    // A command that draws a PDF runs under the sheet module's QGuiApplication, offscreen; every other one
    // under a QCoreApplication, without Qt Gui.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (Cli_Draws_Pages(arguments)) {
        QString reason;
        const TSheet_Services *sheet = Load_Sheet_Module(Program_Dir_At_Start(argv[0]), &reason);
        if (!sheet) {
            std::fprintf(stderr, "quillon-cli: %s\n", reason.toLocal8Bit().constData());
            return 1;
        }
        Use_Sheet_Services(sheet);
        return sheet->Run_Offscreen(argc, argv, Run_Program);
    }
    QCoreApplication app(argc, argv);
    return Run_Program();
}

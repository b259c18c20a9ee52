// The sheet's services as the module and the linked library hand them out.

#include "USheet_Page.h"
#include "USheet_Services.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

QtMessageHandler Previous_Handler = nullptr;

// A desktop session's runtime directory means nothing to a program that draws offscreen: that it is missing is
// not worth a line on standard error. Every other message goes on as before.
void Pass_Messages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (Previous_Handler)
        Previous_Handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int Run_Offscreen(int &argc, char **argv, int (*body)())
{
    Previous_Handler = qInstallMessageHandler(Pass_Messages);
#ifdef Q_OS_WIN
    // Windows' own platform needs no window and takes the system's fonts (its offscreen platform would look
    // for fonts beside Qt's libraries).
    QGuiApplication app(argc, argv);
#else
    // Only the application object reads the variable: it is put back before anything else can see it.
    const bool wasSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray was = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (wasSet)
        qputenv("QT_QPA_PLATFORM", was);
    else
        qunsetenv("QT_QPA_PLATFORM");
#endif
    return body();
}

const TSheet_Services Services{Sheet_Pdf, Run_Offscreen};

} // namespace

#ifdef QUILLON_SHEET_MODULE
extern "C" Q_DECL_EXPORT const TSheet_Services *Quillon_Sheet_Services()
{
    return &Services;
}
#else
const TSheet_Services *Linked_Sheet_Services()
{
    return &Services;
}
#endif

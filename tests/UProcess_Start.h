#pragma once

// A process started for a test. Under Wine a process start at times fails although nothing is wrong with the
// program (seen with sixteen started at once and with single quillon-cli runs): a start that fails is tried
// again twice, as a user would start the program again, before the test is told it did not start.

#include <QProcess>
#include <QString>
#include <QStringList>

inline bool Start_Process(QProcess &process, const QString &program, const QStringList &arguments)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        process.start(program, arguments);
        if (process.waitForStarted(60000))
            return true;
        qWarning("%s did not start (%s), started again", qPrintable(program), qPrintable(process.errorString()));
    }
    return false;
}

#pragma once

// What a reader finds in a PDF: its text and its page count as poppler's pdftotext and pdfinfo read them
// (scripts/setup.sh installs them with the test tools).

#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The output of a poppler tool on path, or a null array when the tool is missing or fails.
inline QByteArray Poppler(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QByteArray();
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    const QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// The text of the PDF at path, its words in reading order ("-raw"); null when it cannot be read.
inline QString Pdf_Text(const QString &path)
{
    const QByteArray text = Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    return text.isNull() ? QString() : QString::fromUtf8(text);
}

// "Pages" and "Page size" of pdfinfo: the page count, and the size in points ("595 x 842"); 0 and empty when it
// cannot be read.
inline int Pdf_Pages(const QString &path, QString *size = nullptr)
{
    const QString info = QString::fromUtf8(Poppler(QStringLiteral("pdfinfo"), {path}));
    if (size)
        *size = QRegularExpression(QStringLiteral(R"(Page size:\s+(\d+ x \d+) pts)")).match(info).captured(1);
    return QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(info).captured(1).toInt();
}

#ifdef Q_OS_WIN
// The Windows suites run under Wine, where no poppler is installed.
#define QUILLON_NEED_POPPLER() QSKIP("no pdftotext under Wine: the PDF's text is read on Linux")
#else
#define QUILLON_NEED_POPPLER()                                                                                         \
    do {                                                                                                               \
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||                                   \
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())                                       \
            QFAIL("pdftotext and pdfinfo are missing: run scripts/setup.sh test (poppler-utils)");                     \
    } while (false)
#endif

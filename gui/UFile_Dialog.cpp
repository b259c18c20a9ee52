#include "UFile_Dialog.h"

#include <QFileDialog>
#include <QRegularExpression>

#include <utility>

namespace {

std::optional<QString> Next_Answer;

} // namespace

void Set_Next_Save_File_Name(const std::optional<QString> &answer)
{
    Next_Answer = answer;
}

QString Save_File_Name(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter)
{
    QString chosen = Next_Answer ? *std::exchange(Next_Answer, std::nullopt)
                                 : QFileDialog::getSaveFileName(parent, caption, suggested, filter);
    // "PDF files (*.pdf)": ".pdf".
    static const QRegularExpression pattern(QStringLiteral(R"(\*(\.[A-Za-z0-9]+))"));
    const QRegularExpressionMatch suffix = pattern.match(filter);
    if (!chosen.isEmpty() && suffix.hasMatch() && !chosen.endsWith(suffix.captured(1), Qt::CaseInsensitive))
        chosen += suffix.captured(1);
    return chosen;
}

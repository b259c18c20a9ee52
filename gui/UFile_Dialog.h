#pragma once

// The one seam for the save-file picker: the program asks the platform's dialog, a test sets the next answer.

#include <QString>

#include <optional>

class QWidget;

// The file the user chose to write, or empty when the picker was cancelled. suggested is the name it starts
// from; a name chosen without the suffix of filter's first pattern gets it.
QString Save_File_Name(QWidget *parent, const QString &caption, const QString &suggested, const QString &filter);
// The answer of the next Save_File_Name, once, without a dialog (an empty text: cancelled).
void Set_Next_Save_File_Name(const std::optional<QString> &answer);

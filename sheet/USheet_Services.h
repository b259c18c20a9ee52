#pragma once

// The sheet's painting as quillon-cli reaches it: a module (quillon-sheet) that links Qt Gui, loaded only by
// the commands that write a PDF, so that every other command starts without Qt Gui and needs no display. The
// window program and the tests link the same code (Linked_Sheet_Services in the quillon_sheet library).

#include "USheet.h"

#include <QByteArray>
#include <QString>

struct TSheet_Services
{
    // The sheet as PDF bytes (USheet_Page's Sheet_Pdf).
    QByteArray (*Sheet_Pdf)(const TSheet &sheet);
    // Makes the program's application object a QGuiApplication that needs no display (the offscreen platform
    // whatever QT_QPA_PLATFORM says, the programs it starts inheriting the variable unchanged; on Windows the
    // system's own), runs body and returns its exit code.
    int (*Run_Offscreen)(int &argc, char **argv, int (*body)());
};

inline constexpr char Sheet_Module_Name[] = "quillon-sheet";
inline constexpr char Sheet_Module_Entry[] = "Quillon_Sheet_Services";
extern "C" const TSheet_Services *Quillon_Sheet_Services();

// The module loaded from beside the program at programDir, else from where an installed copy keeps it; nullptr,
// reason set, when it cannot be. Loaded once and never unloaded.
const TSheet_Services *Load_Sheet_Module(const QString &programDir, QString *reason = nullptr);

// The services the running program uses for its PDF (quillon-cli: those it loaded; a test: the linked ones);
// nullptr until set.
void Use_Sheet_Services(const TSheet_Services *services);
const TSheet_Services *Sheet_Services();

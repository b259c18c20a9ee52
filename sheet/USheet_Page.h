#pragma once

// The sheet's page, painted with QPainter on QPdfWriter: title, facts, the drawing, then each section's
// heading, note and table, from the top down; a table that reaches the foot of the page goes on on a new one,
// its header repeated, and every page is numbered.

#include "USheet.h"

#include <QByteArray>
#include <QFont>

// The sheet as the bytes of a PDF document; empty when it cannot be drawn.
QByteArray Sheet_Pdf(const TSheet &sheet);

// The pages a sheet takes.
int Sheet_Page_Count(const TSheet &sheet);

// The sheet's font at a pixel size (one pixel is one point on the page).
QFont Sheet_Font(int pixelSize, bool bold = false);

struct TSheet_Services;
// The services of USheet_Services for a program that links the sheet's painting (the window program, tests).
const TSheet_Services *Linked_Sheet_Services();

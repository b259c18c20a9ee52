#pragma once

// The commissioning sheet as words, ready to be laid out: the converter's drawing (its connections and their
// settings), and the page (title, facts, sections of text and tables). The content is built from a
// configuration by the core (USheet_Content); the drawing and the page are painted by the sheet's Qt Gui code
// (UConverter_Drawing, USheet_Page), which the window program links and quillon-cli loads as a module. Only Qt
// Core types here, so that both sides share these values.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One connection of the converter: its name and its settings in words, one per line.
struct TDrawn_Port
{
    QString Title;
    QStringList Lines;
};

// The converter as the drawing shows it: the serial ports on its left edge, the Ethernet jack on its right
// edge when the device type has one, and in its body the device's name and the offsets.
struct TConverter_Drawing
{
    QString Device;
    QStringList Body_Lines;
    QList<TDrawn_Port> Serial;
    std::optional<TDrawn_Port> Ethernet;
};

enum class TPage_Size
{
    A4,
    Letter
};

// A table of the page. A row of one cell is a heading row across the table. With Blocks 2 the rows are set in
// two blocks side by side, split at a heading row.
struct TSheet_Table
{
    QStringList Header;
    QList<QStringList> Rows;
    int Blocks = 1;
};

struct TSheet_Section
{
    QString Heading;
    // A paragraph under the heading; Warning sets it in the warning colour (a configuration check refuses).
    QString Note;
    bool Warning = false;
    TSheet_Table Table;
};

struct TSheet
{
    QString Title;
    // Label and value, under the title: the date, the workspace, ...
    QList<std::pair<QString, QString>> Facts;
    std::optional<TConverter_Drawing> Drawing;
    QList<TSheet_Section> Sections;
    // "Page %1 of %2" in the sheet's language.
    QString Page_Number;
    TPage_Size Page = TPage_Size::A4;
};

#include "UCaption.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace {

// Captions fitted once for the program's lifetime; the application object owns them.
class TFit_Cache : public QObject
{
public:
    using QObject::QObject;
    QHash<QString, TCaption_Fit> Fits;

    static TFit_Cache &Instance()
    {
        static QPointer<TFit_Cache> cache;
        if (!cache)
            cache = new TFit_Cache(QCoreApplication::instance());
        return *cache;
    }
};

} // namespace

bool Is_Link_Label(const QLabel *label)
{
    return label->objectName().startsWith(QLatin1String("LL_"));
}

namespace {

// Dynamic properties of a label whose caption Set_Caption fitted.
constexpr char Caption_Room_Property[] = "captionRoom";
constexpr char Caption_Elide_Property[] = "captionElide";
constexpr char Caption_Base_Font_Property[] = "captionBaseFont";
constexpr char Caption_Fitted_Font_Property[] = "captionFittedFont";
// A field label's caption as the window gave it and as Assign_Mnemonics marked it.
constexpr char Mnemonic_Caption_Property[] = "mnemonicCaption";
// The whole text of a label whose caption was elided.
constexpr char Caption_Whole_Property[] = "captionWhole";
// A label without a room of its own keeps this distance to its parent's right edge; a room smaller than the
// smallest is no room at all (the label lies outside its parent) and leaves the caption as it is.
constexpr int Caption_Right_Margin = 8;
constexpr int Smallest_Caption_Room = 16;

int Text_Width(const QFont &font, const QString &text, bool mnemonics = false)
{
    return QFontMetrics(font).size(mnemonics ? Qt::TextShowMnemonic : 0, text).width();
}

int Pixel_Size(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

int Caption_Room(const QLabel *label)
{
    const QVariant room = label->property(Caption_Room_Property);
    if (room.isValid())
        return room.toInt();
    // A parent that was not sized yet has no meaningful width.
    const QWidget *parent = label->parentWidget();
    if (!parent || !parent->testAttribute(Qt::WA_Resized))
        return 0;
    const int width = parent->width() - label->x() - Caption_Right_Margin;
    return width >= Smallest_Caption_Room ? width : 0;
}

} // namespace

namespace {

TCaption_Fit Work_Out_Caption_Fit(const QFont &font, const QString &text, int width, Qt::TextElideMode mode,
                                  bool mnemonics)
{
    const int whole = Text_Width(font, text, mnemonics);
    if (whole <= width)
        return {font, text, false};
    // The largest size below the font's own at which the text fits. Width grows with the size, so the search
    // starts where the proportion puts it and steps from there: a size or two measured, not every one.
    QFont smaller = font;
    const int size = Pixel_Size(font);
    const auto fits = [&](int pixels) {
        smaller.setPixelSize(pixels);
        return Text_Width(smaller, text, mnemonics) <= width;
    };
    if (size - 1 >= Caption_Floor_Pixel_Size) {
        int pixels = std::clamp(int(qint64(size) * width / whole), Caption_Floor_Pixel_Size, size - 1);
        if (fits(pixels)) {
            while (pixels + 1 < size && fits(pixels + 1))
                ++pixels;
            smaller.setPixelSize(pixels);
            return {smaller, text, false};
        }
        for (--pixels; pixels >= Caption_Floor_Pixel_Size; --pixels) {
            if (fits(pixels))
                return {smaller, text, false};
        }
    }
    // Still too wide at the floor (or the font was already below it): elided, each line on its own.
    QFont floor = font;
    if (size > Caption_Floor_Pixel_Size)
        floor.setPixelSize(Caption_Floor_Pixel_Size);
    const QFontMetrics metrics(floor);
    const int flags = mnemonics ? Qt::TextShowMnemonic : 0;
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (metrics.size(flags, line).width() > width)
            line = metrics.elidedText(line, mode, width, flags);
    }
    return {floor, lines.join(u'\n'), true};
}

} // namespace

TCaption_Fit Fit_Caption(const QFont &font, const QString &text, int width, Qt::TextElideMode mode, bool mnemonics)
{
    if (width <= 0 || text.isEmpty())
        return {font, text, false};
    // A caption without "&" measures the same either way.
    mnemonics = mnemonics && text.contains(u'&');
    if (!QCoreApplication::instance())
        return Work_Out_Caption_Fit(font, text, width, mode, mnemonics);
    // Every paint of a button fits its caption again: measured once per font, text, room and mode.
    QHash<QString, TCaption_Fit> &fits = TFit_Cache::Instance().Fits;
    const QString key = font.key() + u'\x1F' + QString::number(width) + u'\x1F' +
                        QString::number(int(mode) + (mnemonics ? 16 : 0)) + u'\x1F' + text;
    const auto found = fits.constFind(key);
    if (found != fits.constEnd())
        return *found;
    if (fits.size() >= 4096)
        fits.clear();
    const TCaption_Fit fit = Work_Out_Caption_Fit(font, text, width, mode, mnemonics);
    fits.insert(key, fit);
    return fit;
}

QString Shown_Tooltip(const QWidget *widget)
{
    QString whole = widget->property(Caption_Whole_Property).toString();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
        button && button->property(Caption_Elided_Property).toBool())
        whole = Without_Mnemonic(button->text());
    const QString own = widget->toolTip();
    if (whole.isEmpty())
        return own;
    return own.isEmpty() ? whole : whole + u'\n' + own;
}

// The text a label was given, whole.
QString Whole_Caption(const QLabel *label)
{
    const QVariant whole = label->property(Caption_Whole_Property);
    return whole.isValid() ? whole.toString() : label->text();
}

QString Label_Name(const QLabel *label)
{
    QString text = Whole_Caption(label);
    if (label->buddy())
        text = Without_Mnemonic(text);
    if (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].isSpace() || text[end - 1] == u':'))
        --end;
    return text.left(end).trimmed();
}

namespace {

void Make_Buddy(QLabel *label, QWidget *control)
{
    if (label->buddy() == control)
        return;
    const QString caption = Whole_Caption(label);
    label->setBuddy(control);
    // Fitted again, now with its "&" measured as a mark.
    Set_Caption(label, caption);
}

} // namespace

void Name_By_Label(QWidget *control, QLabel *label)
{
    Make_Buddy(label, control);
    control->setAccessibleName(Label_Name(label));
}

void Name_Octets(std::span<QLineEdit *const, 4> octets, const QString &field, const QString &pattern, QLabel *label)
{
    for (size_t i = 0; i < octets.size(); ++i)
        octets[i]->setAccessibleName(pattern.arg(field, QString::number(i + 1)));
    if (label)
        Make_Buddy(label, octets[0]);
}

void Describe_Controls(QWidget *window)
{
    Assign_Mnemonics(window);
    for (QWidget *control : window->findChildren<QWidget *>()) {
        // A dialog owned by this window describes its own controls.
        if (control->window() != window)
            continue;
        control->setAccessibleDescription(control->toolTip());
        if (auto *button = qobject_cast<QAbstractButton *>(control); button && button->text().isEmpty())
            button->setAccessibleName(button->toolTip());
    }
}

void Set_Caption_Room(QLabel *label, int width, Qt::TextElideMode mode)
{
    label->setProperty(Caption_Room_Property, width);
    label->setProperty(Caption_Elide_Property, int(mode));
}

void Set_Caption(QLabel *label, const QString &given)
{
    QString text = given;
    if (label->buddy()) {
        const QStringList mnemonic = label->property(Mnemonic_Caption_Property).toStringList();
        if (mnemonic.size() == 2 && mnemonic[0] == given)
            text = mnemonic[1];
    }
    if (!Is_Link_Label(label))
        label->setTextFormat(Qt::PlainText);
    // Every caption is fitted from the label's own font, not from the one an earlier caption shrank it to
    // (unless the window has given the label another font since).
    const QVariant fitted = label->property(Caption_Fitted_Font_Property);
    if (fitted.isValid()) {
        if (fitted.value<QFont>() == label->font())
            label->setFont(label->property(Caption_Base_Font_Property).value<QFont>());
        label->setProperty(Caption_Fitted_Font_Property, QVariant());
        label->setProperty(Caption_Base_Font_Property, QVariant());
    }
    TCaption_Fit fit{label->font(), text, false};
    if (label->textFormat() == Qt::PlainText) {
        const QVariant mode = label->property(Caption_Elide_Property);
        fit = Fit_Caption(label->font(), text, Caption_Room(label),
                          mode.isValid() ? Qt::TextElideMode(mode.toInt()) : Qt::ElideRight, label->buddy() != nullptr);
    }
    if (fit.Font != label->font()) {
        label->setProperty(Caption_Base_Font_Property, label->font());
        label->setProperty(Caption_Fitted_Font_Property, fit.Font);
        label->setFont(fit.Font);
    }
    label->setText(fit.Text);
    label->setProperty(Caption_Whole_Property, fit.Elided ? QVariant(text) : QVariant());
    label->adjustSize();
}

namespace {

// The places in caption where a mnemonic may stand: each letter or digit, the starts of words apart.
struct TMnemonic_Places
{
    QList<qsizetype> Word_Starts;
    QList<qsizetype> Inside_Words;
};

TMnemonic_Places Mnemonic_Places(const QString &caption)
{
    TMnemonic_Places places;
    bool afterLetter = false;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&') {
            ++i; // an "&&" stands for one "&"
            afterLetter = false;
            continue;
        }
        const bool letter = caption[i].isLetterOrNumber();
        if (letter)
            (afterLetter ? places.Inside_Words : places.Word_Starts).append(i);
        afterLetter = letter;
    }
    return places;
}

QString Folded(QChar c)
{
    return QString(c).toCaseFolded();
}

} // namespace

QChar Mnemonic_Of(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return Folded(caption[i + 1]).at(0);
        ++i;
    }
    return QChar();
}

QString Without_Mnemonic(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        shown.append(caption[i]);
    }
    return shown;
}

QStringList With_Mnemonics(const QStringList &captions)
{
    // Letters a caption marks itself are nobody else's.
    QSet<QString> own;
    for (const QString &caption : captions) {
        if (const QChar letter = Mnemonic_Of(caption); !letter.isNull())
            own.insert(QString(letter));
    }
    // Each unmarked caption's places, word starts first, and how many letters it has to choose from.
    QList<qsizetype> order;
    QList<QList<qsizetype>> places(captions.size());
    QList<qsizetype> wordStarts(captions.size(), 0);
    QList<qsizetype> choices(captions.size(), 0);
    for (qsizetype i = 0; i < captions.size(); ++i) {
        if (!Mnemonic_Of(captions[i]).isNull())
            continue;
        const TMnemonic_Places found = Mnemonic_Places(captions[i]);
        places[i] = found.Word_Starts + found.Inside_Words;
        wordStarts[i] = found.Word_Starts.size();
        QSet<QString> letters;
        for (qsizetype at : std::as_const(places[i]))
            letters.insert(Folded(captions[i][at]));
        choices[i] = letters.size();
        order.append(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return choices[a] < choices[b]; });

    QHash<QString, qsizetype> holder;             // letter -> caption
    QList<qsizetype> chosen(captions.size(), -1); // caption -> place
    const auto letter_at = [&](qsizetype i, qsizetype at) { return Folded(captions[i][at]); };
    // The captions with the fewest letters choose first; every caption's word starts go before any letter inside
    // a word.
    for (const bool inside : {false, true}) {
        for (qsizetype i : std::as_const(order)) {
            if (chosen[i] != -1)
                continue;
            const qsizetype from = inside ? wordStarts[i] : 0, to = inside ? places[i].size() : wordStarts[i];
            for (qsizetype k = from; k < to; ++k) {
                const QString letter = letter_at(i, places[i][k]);
                if (own.contains(letter) || holder.contains(letter))
                    continue;
                holder.insert(letter, i);
                chosen[i] = places[i][k];
                break;
            }
        }
    }
    // A caption left without a letter takes one from a caption that can move to another (two "Parity" labels
    // and a "Port" leave few letters), so that every caption is marked where the letters allow it.
    std::function<bool(qsizetype, QSet<QString> &)> take = [&](qsizetype i, QSet<QString> &tried) {
        for (qsizetype at : std::as_const(places[i])) {
            const QString letter = letter_at(i, at);
            if (own.contains(letter) || tried.contains(letter))
                continue;
            tried.insert(letter);
            const auto held = holder.constFind(letter);
            if (held == holder.constEnd() || take(*held, tried)) {
                holder.insert(letter, i);
                chosen[i] = at;
                return true;
            }
        }
        return false;
    };
    for (qsizetype i : std::as_const(order)) {
        QSet<QString> tried;
        if (chosen[i] == -1 && !places[i].isEmpty())
            take(i, tried);
    }
    QStringList marked = captions;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        if (chosen[i] != -1)
            marked[i].insert(chosen[i], u'&');
    }
    return marked;
}

void Assign_Mnemonics(QWidget *window)
{
    // Each caption with the way to set it back: buttons first, then tabs, then the labels of fields.
    QStringList captions;
    QList<std::function<void(const QString &)>> setters;
    QList<QLabel *> labels;
    QList<QTabBar *> tabBars;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        if (control->window() != window)
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(control); button && !button->text().isEmpty()) {
            captions.append(button->text());
            setters.append([button](const QString &text) { button->setText(text); });
        } else if (auto *label = qobject_cast<QLabel *>(control); label && label->buddy() && !label->text().isEmpty()) {
            labels.append(label);
        } else if (auto *tabs = qobject_cast<QTabBar *>(control)) {
            tabBars.append(tabs);
        }
    }
    for (QTabBar *tabs : std::as_const(tabBars)) {
        for (int i = 0; i < tabs->count(); ++i) {
            captions.append(tabs->tabText(i));
            setters.append([tabs, i](const QString &text) { tabs->setTabText(i, text); });
        }
    }
    for (QLabel *label : std::as_const(labels)) {
        const QString caption = Whole_Caption(label);
        captions.append(caption);
        setters.append([label, caption](const QString &text) {
            // A label captioned again with the same text (fitted to a new room, say) keeps its letter.
            label->setProperty(Mnemonic_Caption_Property, QStringList{caption, text});
            Set_Caption(label, text);
        });
    }
    const QStringList marked = With_Mnemonics(captions);
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (marked[i] != captions[i])
            setters[i](marked[i]);
    }
}

#include "UGround.h"

#include <QCollator>
#include <QDir>
#include <QMutex>

#include <limits>
#include <optional>

static int Hex_Digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

bool Try_Str_To_Int(const QString &text, int &value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    // The magnitude may reach 2^31 for the most negative value.
    const qint64 limit = negative ? qint64(std::numeric_limits<int>::max()) + 1 : std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const int digit = Hex_Digit(text[i]);
        if (digit < 0 || digit >= base)
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }
    value = int(negative ? -magnitude : magnitude);
    return true;
}

int Str_To_Int_Def(const QString &text, int fallback)
{
    int value = 0;
    return Try_Str_To_Int(text, value) ? value : fallback;
}

QStringView Trim_Text_View(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.sliced(first, last - first);
}

QString Trim_Text(const QString &text)
{
    const QStringView kept = Trim_Text_View(text);
    return kept.size() == text.size() ? text : kept.toString();
}

QString Join_Path(const QString &dir, const QString &name)
{
    return dir + QDir::separator() + name;
}

QString Join_Path(const QString &dir, const QString &name, const QString &name2)
{
    return Join_Path(Join_Path(dir, name), name2);
}

QString Counted(qsizetype count, const QString &singular, const QString &plural)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? singular : plural);
}

bool Split_IP_Address(const QString &address, QString &part1, QString &part2, QString &part3, QString &part4)
{
    QString s = Trim_Text(address);
    QString *parts[] = {&part1, &part2, &part3};
    for (QString *part : parts) {
        const qsizetype dot = s.indexOf(u'.');
        if (dot < 0)
            return false;
        *part = Trim_Text(s.left(dot));
        s = Trim_Text(s.mid(dot + 1));
    }
    part4 = s;
    for (const QString *part : {&part1, &part2, &part3, &part4}) {
        const int value = Str_To_Int_Def(*part, 1000);
        if (value < 0 || value > 255)
            return false;
    }
    return true;
}

namespace {

// Text compared as the user's language orders it (the default locale), without regard to case. One collator for
// the program, made once (making one takes long) and shared by the threads that sort.
int Compare_Words(QStringView a, QStringView b)
{
    static QMutex lock;
    static std::optional<QCollator> collator;
    const QMutexLocker locked(&lock);
    if (!collator || collator->locale() != QLocale()) {
        collator.emplace(QLocale());
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return collator->compare(a, b);
}

// Digit runs by their value, however long: leading zeros aside, the longer run is the larger number.
int Compare_Numbers(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == u'0')
        a = a.mid(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// The run of digits, or of other characters, that starts at from.
QStringView Run_At(const QString &text, qsizetype from)
{
    const bool digits = text[from].isDigit();
    qsizetype end = from + 1;
    while (end < text.size() && text[end].isDigit() == digits)
        ++end;
    return QStringView(text).mid(from, end - from);
}

} // namespace

bool Natural_Less(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView x = Run_At(a, i), y = Run_At(b, j);
        const int order = x.front().isDigit() && y.front().isDigit() ? Compare_Numbers(x, y) : Compare_Words(x, y);
        if (order != 0)
            return order < 0;
        i += x.size();
        j += y.size();
    }
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();
    // Names alike but for case or leading zeros keep a fixed order among themselves.
    return a < b;
}

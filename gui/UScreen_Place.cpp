#include "UScreen_Place.h"

#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The frame last seen round a window of the program.
QMargins Known_Frame;

QMargins Own_Frame(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // While the window manager reparents a window its frame may read as no rectangle round the client at all.
    if (!frame.contains(client))
        return QMargins();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

} // namespace

QMargins Frame_Margins(const QWidget *window)
{
    const QMargins own = Own_Frame(window);
    if (!own.isNull()) {
        Known_Frame = own;
        return own;
    }
    // A window not framed yet is framed as the others are (a window that asks for no frame gets none).
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return own;
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && !Own_Frame(other).isNull())
            Known_Frame = Own_Frame(other);
    }
    return Known_Frame;
}

QRect Room_On_Screen(const QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    return screen->availableGeometry() - Frame_Margins(window);
}

namespace {

constexpr char Scroll_Area_Name[] = "Look_Scroll";

// Keeps the scroll area of a window that scrolls its contents as large as the window.
class TScroll_Fitter : public QObject
{
public:
    TScroll_Fitter(QWidget *window, QScrollArea *area) : QObject(area), Area(area)
    {
        window->installEventFilter(this);
        // A keyboard user sees the control the focus moves to.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (now && Area->widget() && Area->widget()->isAncestorOf(now))
                Area->ensureWidgetVisible(now);
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            Area->setGeometry(static_cast<QWidget *>(watched)->rect());
        return false;
    }

private:
    QScrollArea *Area;
};

// Moves a window's contents, at their designed size, into a scroll area that fills the window. Done once.
void Scroll_Contents(QWidget *window)
{
    if (window->findChild<QScrollArea *>(QLatin1String(Scroll_Area_Name), Qt::FindDirectChildrenOnly))
        return;
    // The tab order as it is: moved widgets keep it.
    QList<QWidget *> order;
    for (QWidget *next = window->nextInFocusChain(); next && next != window; next = next->nextInFocusChain()) {
        if (window->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && !order.contains(next))
            order.append(next);
    }
    auto *area = new QScrollArea(window);
    area->setObjectName(QLatin1String(Scroll_Area_Name));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    area->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("Look_Scroll_Content"));
    content->resize(window->size());
    const QObjectList children = window->children();
    for (QObject *child : children) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget == area || widget->isWindow())
            continue;
        const bool hidden = widget->isHidden();
        const QRect place = widget->geometry();
        widget->setParent(content);
        widget->setGeometry(place);
        widget->setHidden(hidden);
    }
    area->setWidget(content);
    // The window's own background shows through.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area->setGeometry(window->rect());
    area->show();
    for (qsizetype k = 1; k < order.size(); ++k)
        QWidget::setTabOrder(order[k - 1], order[k]);
    new TScroll_Fitter(window, area);
}

} // namespace

namespace {

// Marks a window that is placed again once it is framed.
constexpr char Frame_Watched_Property[] = "frameWatched";

// Whether a window's frame lies wholly on the available area of its screen.
bool Frame_On_Screen(const QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return !screen || screen->availableGeometry().contains(window->geometry() + Frame_Margins(window));
}

// Places a window again once the window manager has framed it, when the frame then pokes off the screen (the
// frame was not known when it was placed). The window manager tells the frame a little after the window shows.
class TFrame_Watch : public QObject
{
public:
    explicit TFrame_Watch(QWidget *window) : QObject(window), Window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            Framed = false;
            for (int delay : {0, 50, 200, 500})
                QTimer::singleShot(delay, this, [this] { Check(); });
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (Window->isVisible())
                Check();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Check()
    {
        if (Framed || !Window->isVisible() || Own_Frame(Window).isNull())
            return;
        Framed = true;
        if (!Frame_On_Screen(Window))
            Place_On_Screen(Window);
    }

    QWidget *Window;
    bool Framed = false;
};

// Moves controls with the window's right edge while the window is narrower than its designed width.
class TRight_Edge : public QObject
{
public:
    TRight_Edge(QWidget *window, const QList<QWidget *> &controls) : QObject(window), Designed_Width(window->width())
    {
        for (QWidget *control : controls)
            Lefts.append({control, control->x()});
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            const int shift = std::min(0, static_cast<QWidget *>(watched)->width() - Designed_Width);
            for (const auto &[control, left] : std::as_const(Lefts))
                control->move(std::max(0, left + shift), control->y());
        }
        return false;
    }

private:
    int Designed_Width;
    QList<std::pair<QWidget *, int>> Lefts;
};

} // namespace

void Keep_At_Right_Edge(QWidget *window, const QList<QWidget *> &controls)
{
    new TRight_Edge(window, controls);
}

void Place_On_Screen(QWidget *window)
{
    if (!window->property(Frame_Watched_Property).toBool()) {
        window->setProperty(Frame_Watched_Property, true);
        new TFrame_Watch(window);
    }
    const QRect room = Room_On_Screen(window);
    if (room.isEmpty())
        return;
    QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        size = size.boundedTo(room.size());
        // A window that cannot be made that small scrolls its contents, unless it holds a scroll area of its own.
        const QSize least = window->minimumSize();
        if ((least.width() > size.width() || least.height() > size.height()) && !window->findChild<QScrollArea *>())
            Scroll_Contents(window);
        const bool fixed = window->minimumSize() == window->maximumSize();
        window->setMinimumSize(window->minimumSize().boundedTo(size));
        if (fixed)
            window->setMaximumSize(size);
        window->resize(size);
    }
    QRect client(QPoint(), size);
    client.moveCenter(room.center());
    // Centred, and wholly inside the room (its top left corner first, should the room be odd in size).
    client.moveLeft(std::clamp(client.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    client.moveTop(std::clamp(client.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    // A window's position is its frame's: the window manager puts the frame's top left corner there.
    const QMargins frame = Frame_Margins(window);
    window->move(client.topLeft() - QPoint(frame.left(), frame.top()));
}

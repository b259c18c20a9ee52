#include "UConverter_View.h"

#include "ULook.h"
#include "USheet_Content.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

TConverter_View::TConverter_View(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void TConverter_View::Set_Drawing(const TConverter_Drawing &drawing, const QString &name)
{
    Shown = drawing;
    setAccessibleName(name);
    setAccessibleDescription(Drawing_Description(drawing));
    Render();
}

void TConverter_View::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Render();
}

void TConverter_View::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A change of look reaches every widget as a change of palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        Render();
}

void TConverter_View::Render()
{
    if (size().isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    Draw_Converter(painter, QRectF(QPointF(0, 0), QSizeF(size())), Shown, Drawing_Colours(Current_Look()),
                   Program_Font());
    painter.end();
    setPixmap(picture);
}

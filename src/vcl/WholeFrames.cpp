/*
 * Wraps the application's current style in a proxy that steps in only for non-empty panel frames:
 * it has the wrapped style paint them into an image of one pixel per logical pixel, then draws
 * that image with the real painter. Other primitives pass straight through.
 */
#include "WholeFrames.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

class WholeFrameStyle : public QProxyStyle {
public:
    // Takes the application's style over.
    explicit WholeFrameStyle(QStyle* base) : QProxyStyle(base) { }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_Frame || option->rect.isEmpty())
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        QImage frame(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is drawn below. The shift brings
            // a rect at (10, 20) to the image's origin; without it the frame would land partly or
            // wholly outside.
            QPainter onLogicalPixels(&frame);
            onLogicalPixels.translate(-option->rect.topLeft());
            QProxyStyle::drawPrimitive(element, option, &onLogicalPixels, widget);
        }
        painter->save();
        // Each device pixel takes the logical pixel its centre lies in, as a filled area does.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(option->rect, frame);
        painter->restore();
    }
};

}  // namespace

void UseWholeFrames(QApplication& qt) { qt.setStyle(new WholeFrameStyle(QApplication::style())); }

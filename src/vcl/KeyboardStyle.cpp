#include "KeyboardStyle.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace {

class KeyboardStyle : public QProxyStyle {
public:
    explicit KeyboardStyle(const QString& base) : QProxyStyle(base) { }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation) return true;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // Some styles (Fusion among them) highlight a menu bar entry only while its menu is open,
    // which leaves the bar's keyboard mode invisible. While the bar has the keys, its current
    // entry is drawn as an open one is.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuBarItem && item && (item->state & State_Selected) && widget && widget->hasFocus()) {
            QStyleOptionMenuItem highlighted = *item;
            highlighted.state |= State_Sunken;
            return QProxyStyle::drawControl(element, &highlighted, painter, widget);
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

}  // namespace

void UseKeyboardStyle(QApplication& qt) { qt.setStyle(new KeyboardStyle(QApplication::style()->name())); }

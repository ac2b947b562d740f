#include "Menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <stdexcept>

#include "QtText.h"

namespace {

// The menu bar takes the keys on a tap of Alt: the press, which it learns of as the window's
// shortcut check, then the release with nothing between.
void TapAlt(QMenuBar* bar)
{
    // Qt counts a modifier key's own press and release as changing that modifier, so neither
    // event carries it.
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(bar->window(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(bar, &release);
}

}  // namespace

TMainMenu::TMainMenu(std::string name, QMenuBar* bar) : TComponent(std::move(name)), bar_(bar)
{
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());  // owned by the window
    QObject::connect(f10, &QShortcut::activated, bar, [bar] { TapAlt(bar); });
}

TMenuItem::TMenuItem(std::string name, TMainMenu& menu) : TComponent(std::move(name))
{
    menu_ = menu.bar()->addMenu(QString());
    action_ = menu_->menuAction();
}

TMenuItem::TMenuItem(std::string name, TMenuItem& parent) : TComponent(std::move(name))
{
    if (!parent.menu_) throw std::runtime_error("menu item " + Name() + " needs a top-level item as its parent");
    action_ = parent.menu_->addAction(QString());
    QObject::connect(action_, &QAction::triggered, [this] { Click(); });
}

std::string TMenuItem::Caption() const { return FromQString(action_->text()); }
void TMenuItem::SetCaption(const std::string& caption) { action_->setText(ToQString(caption)); }
bool TMenuItem::Enabled() const { return action_->isEnabled(); }
void TMenuItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

void TMenuItem::Click()
{
    if (OnClick) OnClick(this);
}

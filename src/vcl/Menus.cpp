#include "Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <stdexcept>

#include "QtText.h"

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

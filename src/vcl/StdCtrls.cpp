#include "StdCtrls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "QtText.h"

TGroupBox::TGroupBox(std::string name, QWidget* parent)
    : TControl(std::move(name), new QGroupBox(parent)), box_(static_cast<QGroupBox*>(widget()))
{ }

std::string TGroupBox::Caption() const { return FromQString(box_->title()); }
void TGroupBox::SetCaption(const std::string& caption) { box_->setTitle(ToQString(caption)); }

// A style sheet takes over the box's background, which a box keeps opaque: what scrolls beneath
// it must not show through, the strip of its caption above the line included.
void TGroupBox::SetFlat(bool flat)
{
    box_->setStyleSheet(flat ? "QGroupBox { border: 1px solid black; margin-top: 6px;"
                               " background-color: palette(window); background-clip: margin; }"
                               "QGroupBox::title { subcontrol-origin: margin; left: 8px; }"
                             : "");
}

TLabel::TLabel(std::string name, QWidget* parent)
    : TGraphicControl(std::move(name), new QLabel(parent)), label_(static_cast<QLabel*>(widget()))
{ }

std::string TLabel::Caption() const { return FromQString(label_->text()); }
void TLabel::SetCaption(const std::string& caption) { label_->setText(ToQString(caption)); }

TButton::TButton(std::string name, QWidget* parent)
    : TControl(std::move(name), new QPushButton(parent)), button_(static_cast<QPushButton*>(widget()))
{
    // A focused button is pressed by Enter as well as by Space, in a form as in a dialog.
    button_->setAutoDefault(true);
    QObject::connect(button_, &QPushButton::clicked, [this] {
        if (OnClick) OnClick(this);
    });
}

std::string TButton::Caption() const { return FromQString(button_->text()); }
void TButton::SetCaption(const std::string& caption) { button_->setText(ToQString(caption)); }

#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <sstream>
#include <vector>

#include "FileCtrl.h"
#include "Forms.h"
#include "OpenFileBox.h"
#include "QtText.h"

void ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, ToQString(Application->Title()), ToQString(text), QMessageBox::Ok);
    box.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) box.move(screen->geometry().center() - box.rect().center());
    box.exec();
}

void PlainMessageBox(const std::string& text, const std::string& caption)
{
    QMessageBox box(QMessageBox::NoIcon, ToQString(caption), ToQString(text), QMessageBox::Ok);
    box.exec();
}

namespace {

// "description|mask|description|mask...", as the filter is written, as file types.
std::vector<OpenFileBox::FileType> FileTypes(const std::string& filter)
{
    std::vector<std::string> parts;
    std::istringstream in(filter);
    for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
    std::vector<OpenFileBox::FileType> types;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) types.push_back({parts[i], parts[i + 1]});
    return types;
}

}  // namespace

bool TOpenDialog::Execute()
{
    // Opens where the last file was chosen, the first time in the current directory.
    OpenFileBox box(QApplication::activeWindow(), FileTypes(filter_), folder_.empty() ? CurrentDirectory() : folder_);
    if (box.exec() != QDialog::Accepted) return false;
    fileName_ = box.ChosenPath();
    folder_ = box.Folder();
    return true;
}

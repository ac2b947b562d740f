#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <sstream>
#include <vector>

#include "Forms.h"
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

std::string TOpenDialog::QtFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::istringstream in(filter);
    for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
    std::string result;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';') c = ' ';
        if (!result.empty()) result += ";;";
        result += parts[i] + " (" + patterns + ")";
    }
    return result;
}

bool TOpenDialog::Execute()
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Patterns match file names in any letter case, as users of "*.AVI" expect.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!filter_.empty()) dialog.setNameFilter(ToQString(QtFilter(filter_)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName_ = FromQString(dialog.selectedFiles().front());
    return true;
}

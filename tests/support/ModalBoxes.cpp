#include "ModalBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

ModalBoxRecorder::ModalBoxRecorder(std::function<void(QWidget*)> answerDialog)
    : poll_(std::make_unique<QTimer>()), answerDialog_(std::move(answerDialog))
{
    QObject::connect(poll_.get(), &QTimer::timeout, [this] { Answer(); });
    poll_->start(2);
}

ModalBoxRecorder::~ModalBoxRecorder() = default;

std::vector<std::string> ModalBoxRecorder::texts() const
{
    std::vector<std::string> result;
    for (const Box& box : boxes_) result.push_back(box.text);
    return result;
}

void ModalBoxRecorder::Answer()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        Icon icon = Icon::None;
        switch (box->icon()) {
        case QMessageBox::Information: icon = Icon::Information; break;
        case QMessageBox::Warning: icon = Icon::Warning; break;
        case QMessageBox::Critical: icon = Icon::Critical; break;
        case QMessageBox::Question: icon = Icon::Question; break;
        default: break;
        }
        boxes_.push_back({box->windowTitle().toStdString(), box->text().toStdString(), icon});
        box->done(QMessageBox::Ok);
        return;
    }
    if (answerDialog_) answerDialog_(modal);
    else if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
}

std::function<void(QWidget*)> ChooseFile(const std::string& path)
{
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) return;
        if (path.empty()) return dialog->reject();
        dialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept takes the chosen name
    };
}

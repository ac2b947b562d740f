/*
 * Polls for the active modal widget and answers it, so that code waiting on a modal box can go on.
 * Message boxes are recorded and closed here; another modal widget goes to the test's answerer or,
 * without one, is rejected if it is a dialog. The two functions at the end build such answerers
 * for the open-file box.
 */
#include "ModalBoxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

#include "OpenFileBox.h"

ModalBoxRecorder::ModalBoxRecorder(std::function<void(QWidget*)> answerDialog)
    : poll_(std::make_unique<QTimer>()), answerDialog_(std::move(answerDialog))
{
    QObject::connect(poll_.get(), &QTimer::timeout, [this] { Answer(); });
    // The timer fires inside the nested event loop a modal box runs, so Answer is reached while
    // the code that opened the box is still waiting.
    poll_->start(2);
}

// Defined here, where QTimer is a complete type, as unique_ptr needs that to delete it.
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
    if (answerDialog_)
        answerDialog_(modal);
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}

std::function<void(QWidget*)> ChooseFile(const std::string& path)
{
    return [path](QWidget* modal) {
        auto* box = dynamic_cast<OpenFileBox*>(modal);
        if (!box) return;
        if (path.empty()) return box->reject();
        box->findChild<QLineEdit*>("name")->setText(QString::fromStdString(path));  // typed, as a user does
        box->accept();
    };
}

std::function<void(QWidget*)> ChooseShownFile(const std::string& shown)
{
    return [shown](QWidget* modal) {
        auto* box = dynamic_cast<OpenFileBox*>(modal);
        if (!box) return;
        auto* files = box->findChild<QListWidget*>("files");
        const QList<QListWidgetItem*> rows = files->findItems(QString::fromStdString(shown), Qt::MatchExactly);
        // No row or several rows with this text cancel the box, so an ambiguous name never picks a
        // file by chance.
        if (rows.size() != 1) return box->reject();
        files->setCurrentItem(rows.front());
        box->accept();
    };
}

#include "Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>

#include "Controls.h"
#include "DisplayAccess.h"
#include "FocusFrame.h"
#include "FormBuilder.h"
#include "KeyboardStyle.h"
#include "QtText.h"
#include "ScrollingArea.h"
#include "SysUtils.h"
#include "WholeFrames.h"

namespace {

TApplication TheApplication;

// Typical frame of a sizeable window: what the outer size holds beyond the client area
// until the window system tells the real figures.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 31;

class FormWindow : public QMainWindow {
public:
    FormWindow(QSize outer) : outer_(outer) { }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (Application->MainForm() && Application->MainForm()->window() == this) Application->Terminate();
        QMainWindow::closeEvent(event);
    }
    void showEvent(QShowEvent* event) override
    {
        QMainWindow::showEvent(event);
        // Once the window system has framed the window, the outer size is made exact.
        QTimer::singleShot(0, this, [this] {
            const QSize frame = frameGeometry().size() - geometry().size();
            resize(outer_ - frame);
        });
    }

private:
    QSize outer_;
};

// The program's icon: the images it links in under the resource name MAINICON, one per size, for
// every window and for the window system's lists of windows.
QIcon ProgramIcon()
{
    QIcon icon;
    const QDir images(QStringLiteral(":/MAINICON"));
    for (const QString& name : images.entryList(QDir::Files)) icon.addFile(images.filePath(name));
    return icon;
}

// Qt's own texts, such as the buttons of message boxes, in the window's language whatever the
// locale: Qt's Traditional Chinese translations, which the package depends on. Where they are
// missing those texts stay in English.
void TranslateQtTexts(QApplication& qt)
{
    auto* translator = new QTranslator(&qt);
    if (translator->load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qt.installTranslator(translator);
}

std::string ExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("framescope") : path.string();
}

}  // namespace

TApplication* Application = &TheApplication;

std::string ExceptionBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

std::string DefaultTitle(const std::string& executablePath)
{
    std::string title = std::filesystem::path(executablePath).filename().string();
    title = title.substr(0, title.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}

std::string ErrorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "";
    }
}

// --- forms

struct TForm::Impl {
    std::vector<std::unique_ptr<TComponent>> components;
    std::map<std::string, TComponent*> byName;
    std::unique_ptr<FormWindow> window;  // declared last: its widgets go before the components
};

TForm::TForm(TComponent*, const TFormDescription& description, const THandlerTable& handlers)
    : TComponent(description.name), impl_(std::make_unique<Impl>())
{
    const QSize outer(description.width, description.height);
    impl_->window = std::make_unique<FormWindow>(outer);
    FormWindow& window = *impl_->window;
    window.setWindowTitle(ToQString(description.caption));
    QFont font;
    font.setFamilies({ToQString(description.fontName), "Noto Sans CJK TC", "Noto Sans CJK SC"});
    font.setPixelSize(description.fontHeight);
    window.setFont(font);
    QPalette palette = window.palette();
    const TColor c = description.color;
    palette.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    window.setPalette(palette);
    window.setCentralWidget(new QWidget(&window));
    window.centralWidget()->setAutoFillBackground(true);
    window.move(description.left, description.top);
    window.resize(outer - QSize(kFrameWidth, kFrameHeight));
    if (description.menu.empty()) window.menuBar()->hide();

    impl_->components = BuildComponents(*this, window, description, handlers);
    for (const auto& component : impl_->components) impl_->byName[component->Name()] = component.get();
    ScrollTogether(description.scrolling);
}

void TForm::ScrollTogether(const std::vector<std::string>& names)
{
    if (names.empty()) return;
    QWidget* client = impl_->window->centralWidget();
    std::vector<TControl*> scrolled;
    for (const std::string& name : names) {
        auto* control = Component<TControl>(name);
        if (control->widget()->parentWidget() != client)
            throw std::runtime_error("form description, " + name + ": only the form's own controls scroll");
        scrolled.push_back(control);
    }
    new ScrollingArea(client, std::move(scrolled));  // owned by the client area
}

TForm::~TForm() = default;

TComponent* TForm::FindComponent(const std::string& name) const
{
    const auto found = impl_->byName.find(name);
    return found == impl_->byName.end() ? nullptr : found->second;
}

std::string TForm::Caption() const { return FromQString(impl_->window->windowTitle()); }
int TForm::Left() const { return impl_->window->frameGeometry().x(); }
int TForm::Top() const { return impl_->window->frameGeometry().y(); }
int TForm::Width() const { return impl_->window->frameGeometry().width(); }
int TForm::Height() const { return impl_->window->frameGeometry().height(); }
void TForm::Refresh() { impl_->window->repaint(); }
void TForm::Show() { impl_->window->show(); }
void TForm::Close() { impl_->window->close(); }
QMainWindow* TForm::window() const { return impl_->window.get(); }

// --- the application

TApplication::TApplication() : TComponent("Application") { }

// A process that ends inside the message loop (Qt calls exit() when the display goes away) comes
// here with its forms alive and some of Qt's lazily made statics gone already: taking the widgets
// apart then crashed in Qt's accessibility. They are kept instead, as the application object
// is, for the little while the process has left.
TApplication::~TApplication()
{
    if (forms_.empty()) return;
    static auto* const kept = new std::vector<std::unique_ptr<TForm>>;
    *kept = std::move(forms_);
}

void TApplication::Initialize(const std::vector<std::string>& arguments)
{
    if (qt_) return;
    arguments_ = {ExecutablePath()};
    arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
    title_ = DefaultTitle(arguments_.front());
    if (const std::string fault = DisplayFault(arguments); !fault.empty()) throw Exception(fault);
    for (std::string& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(arguments_.size());
    // Qt brings up statics of its own lazily, long after the application object; torn down at
    // exit, the application would meet some of them gone already. So it lives as long as the
    // process does, and the forms go when the message loop ends.
    static QApplication* const qt = new QApplication(argc_, argv_.data());
    qt_ = qt;
    qt_->setApplicationName(ToQString(title_));
    qt_->setDesktopFileName(ToQString(title_));
    qt_->setWindowIcon(ProgramIcon());
    TranslateQtTexts(*qt_);
    UseKeyboardStyle(*qt_);
    UseWholeFrames(*qt_);
    ShowFocusFrames(*qt_);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) { forms_.push_back(std::move(form)); }

void TApplication::DestroyForms()
{
    forms_.clear();
    terminated_ = false;
}

void TApplication::Run()
{
    TForm* main = MainForm();
    if (!main) return;
    main->Show();
    qt_->exec();
    forms_.clear();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::HandleEvent(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        ShowException(std::current_exception());
    }
}

void TApplication::ShowException(std::exception_ptr error)
{
    const std::string text = ExceptionBoxText(ErrorMessage(error));
    if (!qt_) {
        std::cerr << title_ << ": " << text << '\n';
        return;
    }
    QMessageBox box(QMessageBox::Critical, ToQString(title_), ToQString(text), QMessageBox::Ok);
    box.exec();
}

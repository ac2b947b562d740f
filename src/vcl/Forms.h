#pragma once
// The application object and forms. A form is built from its TFormDescription; its events
// are bound by name to the methods of the form class listed in its THandlerTable.
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Classes.h"
#include "FormDescription.h"

class QApplication;
class QMainWindow;
class TForm;

// One entry of a form class's handler table: a method name and the method.
struct THandlerBinding {
    using Notify = std::function<void(TForm&, TObject*)>;
    using MouseMove = std::function<void(TForm&, TObject*, TShiftState, int, int)>;

    template <class F>
    THandlerBinding(std::string handlerName, void (F::*method)(TObject*))
        : name(std::move(handlerName)),
          notify([method](TForm& form, TObject* sender) { (static_cast<F&>(form).*method)(sender); })
    { }
    template <class F>
    THandlerBinding(std::string handlerName, void (F::*method)(TObject*, TShiftState, int, int))
        : name(std::move(handlerName)),
          mouseMove([method](TForm& form, TObject* sender, TShiftState shift, int x, int y) {
              (static_cast<F&>(form).*method)(sender, shift, x, y);
          })
    { }

    std::string name;
    Notify notify;
    MouseMove mouseMove;
};
using THandlerTable = std::vector<THandlerBinding>;

class TForm : public TComponent {
public:
    TForm(TComponent* owner, const TFormDescription& description, const THandlerTable& handlers);
    ~TForm() override;

    // The component of that name, of that class; a missing or mistyped one is a build error.
    template <class T> T* Component(const std::string& name) const
    {
        T* component = dynamic_cast<T*>(FindComponent(name));
        if (!component)
            throw std::runtime_error("form " + Name() + " has no component " + name + " of the class asked for");
        return component;
    }
    TComponent* FindComponent(const std::string& name) const;

    std::string Caption() const;
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void Refresh();
    void Show();
    void Close();

    QMainWindow* window() const;

private:
    void ScrollTogether(const std::vector<std::string>& names);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Starts the toolkit, which takes Qt's own options (-platform, -style, -display, ...) from
    // arguments, the program's arguments without its name; it leaves the others alone. When the
    // display cannot be opened it throws, with the reason, and nothing has started.
    void Initialize(const std::vector<std::string>& arguments = {});
    // Makes the form, sets reference before the form's constructor body runs and makes the
    // first form created the main form. On failure reference is null again and the error goes on.
    template <class F> void CreateForm(F*& reference)
    {
        void* storage = ::operator new(sizeof(F));
        reference = static_cast<F*>(storage);
        try {
            new (storage) F(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(storage);
            throw;
        }
        AdoptForm(std::unique_ptr<TForm>(reference));
    }
    // Shows the main form and dispatches messages until it is closed.
    void Run();
    // Dispatches every message waiting, then returns without waiting.
    void ProcessMessages();
    // Calls an event handler; what escapes it is shown in the standard exception box.
    void HandleEvent(const std::function<void()>& handler);
    // The standard exception box for the exception in flight (or any exception_ptr).
    void ShowException(std::exception_ptr error);

    std::string Title() const { return title_; }
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    // True once the main form has been closed.
    bool Terminated() const { return terminated_; }
    void Terminate() { terminated_ = true; }
    // Destroys every form; the next form created becomes the main form.
    void DestroyForms();

private:
    void AdoptForm(std::unique_ptr<TForm> form);

    // What the toolkit was started with; it keeps pointing at these.
    std::vector<std::string> arguments_;
    std::vector<char*> argv_;
    int argc_ = 0;
    QApplication* qt_ = nullptr;  // lives until the end of the process
    std::vector<std::unique_ptr<TForm>> forms_;
    std::string title_;
    bool terminated_ = false;
};

extern TApplication* Application;

// The text of the standard exception box: "." is added to a message that is not empty and
// whose last character sorts after ".".
std::string ExceptionBoxText(const std::string& message);
// The application's default title: the executable's file name cut at its first ".", every
// character after the first in lower case.
std::string DefaultTitle(const std::string& executablePath);
// What the exception box says for an error: an Exception's or std::exception's message; an
// empty text for any other thrown object.
std::string ErrorMessage(std::exception_ptr error);

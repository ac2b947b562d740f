#include "FormBuilder.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>
#include <map>

#include "Chart.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FileCtrl.h"
#include "Menus.h"
#include "StdCtrls.h"

namespace {

[[noreturn]] void Fail(const TComponentDescription& entry, const std::string& what)
{
    throw std::runtime_error("form description, " + entry.name + ": " + what);
}

class Builder {
public:
    Builder(TForm& form, QMainWindow& window, const THandlerTable& handlers)
        : form_(form), window_(window), handlers_(handlers)
    { }

    std::vector<std::unique_ptr<TComponent>> Build(const std::vector<TComponentDescription>& entries)
    {
        for (const TComponentDescription& entry : entries) {
            if (byName_.count(entry.name)) Fail(entry, "named twice");
            std::unique_ptr<TComponent> component = Create(entry);
            byName_[entry.name] = component.get();
            if (auto* control = dynamic_cast<TControl*>(component.get()))
                control->widget()->setGeometry(entry.left, entry.top, entry.width, entry.height);
            built_.push_back(std::move(component));
        }
        // Settings and links come once every component exists, so a link may name a later one.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            for (const TProperty& setting : entries[i].settings) Apply(entries[i], *built_[i], setting);
            for (const TEventBinding& binding : entries[i].events) Bind(entries[i], *built_[i], binding);
        }
        ChainTabOrder(entries);
        return std::move(built_);
    }

private:
    template <class T> T& Parent(const TComponentDescription& entry) const
    {
        const auto found = byName_.find(entry.parent);
        T* parent = found == byName_.end() ? nullptr : dynamic_cast<T*>(found->second);
        if (!parent) Fail(entry, "its parent " + entry.parent + " is missing or of the wrong kind");
        return *parent;
    }

    QWidget* ParentWidget(const TComponentDescription& entry) const
    {
        return entry.parent.empty() ? window_.centralWidget() : Parent<TControl>(entry).widget();
    }

    std::unique_ptr<TComponent> Create(const TComponentDescription& entry)
    {
        switch (entry.kind) {
        case TComponentKind::GroupBox: return std::make_unique<TGroupBox>(entry.name, ParentWidget(entry));
        case TComponentKind::Image: return std::make_unique<TImage>(entry.name, ParentWidget(entry));
        case TComponentKind::Label: return std::make_unique<TLabel>(entry.name, ParentWidget(entry));
        case TComponentKind::Button: return std::make_unique<TButton>(entry.name, ParentWidget(entry));
        case TComponentKind::TrackBar: return std::make_unique<TTrackBar>(entry.name, ParentWidget(entry));
        case TComponentKind::DriveComboBox: return std::make_unique<TDriveComboBox>(entry.name, ParentWidget(entry));
        case TComponentKind::DirectoryListBox:
            return std::make_unique<TDirectoryListBox>(entry.name, ParentWidget(entry));
        case TComponentKind::FileListBox: return std::make_unique<TFileListBox>(entry.name, ParentWidget(entry));
        case TComponentKind::Chart: return std::make_unique<TChart>(entry.name, ParentWidget(entry));
        case TComponentKind::PieSeries: return std::make_unique<TPieSeries>(entry.name, Parent<TChart>(entry));
        case TComponentKind::Timer: return std::make_unique<TTimer>(entry.name, &window_);
        case TComponentKind::OpenDialog: return std::make_unique<TOpenDialog>(entry.name);
        case TComponentKind::MainMenu: return std::make_unique<TMainMenu>(entry.name, window_.menuBar());
        case TComponentKind::MenuItem: {
            const auto found = byName_.find(entry.parent);
            if (found != byName_.end())
                if (auto* menu = dynamic_cast<TMainMenu*>(found->second))
                    return std::make_unique<TMenuItem>(entry.name, *menu);
            return std::make_unique<TMenuItem>(entry.name, Parent<TMenuItem>(entry));
        }
        }
        Fail(entry, "unknown kind");
    }

    template <class T> T* Linked(const TComponentDescription& entry, const TPropertyValue& value) const
    {
        const auto found = byName_.find(std::get<std::string>(value));
        T* linked = found == byName_.end() ? nullptr : dynamic_cast<T*>(found->second);
        if (!linked) Fail(entry, "links to a missing component " + std::get<std::string>(value));
        return linked;
    }

    static TCursor CursorNamed(const TComponentDescription& entry, const std::string& name)
    {
        static const std::map<std::string, TCursor> cursors{{"crDefault", TCursor::crDefault},
                                                            {"crCross", TCursor::crCross},
                                                            {"crHandPoint", TCursor::crHandPoint},
                                                            {"crHSplit", TCursor::crHSplit}};
        const auto found = cursors.find(name);
        if (found == cursors.end()) Fail(entry, "unknown cursor " + name);
        return found->second;
    }

    void Apply(const TComponentDescription& entry, TComponent& component, const TProperty& setting)
    {
        const std::string& name = setting.name;
        const TPropertyValue& value = setting.value;
        try {
            if (name == "TabOrder") {
                tabOrder_[&component] = std::get<int>(value);
                return;
            }
            if (auto* control = dynamic_cast<TControl*>(&component)) {
                if (name == "Cursor") return control->SetCursor(CursorNamed(entry, std::get<std::string>(value)));
                if (name == "Enabled") return control->SetEnabled(std::get<bool>(value));
            }
            if (auto* box = dynamic_cast<TGroupBox*>(&component)) {
                if (name == "Caption") return box->SetCaption(std::get<std::string>(value));
                if (name == "Ctl3D") return box->SetFlat(!std::get<bool>(value));
            }
            if (auto* label = dynamic_cast<TLabel*>(&component); label && name == "Caption")
                return label->SetCaption(std::get<std::string>(value));
            if (auto* button = dynamic_cast<TButton*>(&component); button && name == "Caption")
                return button->SetCaption(std::get<std::string>(value));
            if (auto* item = dynamic_cast<TMenuItem*>(&component); item && name == "Caption")
                return item->SetCaption(std::get<std::string>(value));
            if (auto* bar = dynamic_cast<TTrackBar*>(&component)) {
                if (name == "Min") return bar->SetMin(std::get<int>(value));
                if (name == "Max") return bar->SetMax(std::get<int>(value));
                if (name == "Position") return bar->SetPosition(std::get<int>(value));
                if (name == "Frequency") return bar->SetFrequency(std::get<int>(value));
                if (name == "ThumbLength") return bar->SetThumbLength(std::get<int>(value));
            }
            if (auto* timer = dynamic_cast<TTimer*>(&component)) {
                if (name == "Enabled") return timer->SetEnabled(std::get<bool>(value));
                if (name == "Interval") return timer->SetInterval(std::get<int>(value));
            }
            if (auto* files = dynamic_cast<TFileListBox*>(&component)) {
                if (name == "Mask") return files->SetMask(std::get<std::string>(value));
                if (name == "ItemHeight") return files->SetItemHeight(std::get<int>(value));
            }
            if (auto* folders = dynamic_cast<TDirectoryListBox*>(&component)) {
                if (name == "FileList") return folders->SetFileList(Linked<TFileListBox>(entry, value));
                if (name == "ItemHeight") return folders->SetItemHeight(std::get<int>(value));
            }
            if (auto* drives = dynamic_cast<TDriveComboBox*>(&component); drives && name == "DirList")
                return drives->SetDirList(Linked<TDirectoryListBox>(entry, value));
            if (auto* chart = dynamic_cast<TChart*>(&component); chart && name == "BorderWidth")
                return chart->SetBorderWidth(std::get<int>(value));
            if (auto* series = dynamic_cast<TPieSeries*>(&component); series && name == "Marks.Visible")
                return series->SetMarksVisible(std::get<bool>(value));
        } catch (const std::bad_variant_access&) {
            Fail(entry, "setting " + name + " has a value of the wrong type");
        }
        Fail(entry, "has no setting " + name);
    }

    const THandlerBinding& Handler(const TComponentDescription& entry, const std::string& name) const
    {
        const auto found =
            std::find_if(handlers_.begin(), handlers_.end(), [&](const THandlerBinding& h) { return h.name == name; });
        if (found == handlers_.end()) Fail(entry, "no handler named " + name);
        return *found;
    }

    TNotifyEvent Notify(const TComponentDescription& entry, const std::string& name) const
    {
        const THandlerBinding& handler = Handler(entry, name);
        if (!handler.notify) Fail(entry, "handler " + name + " does not take a notify event");
        TForm* form = &form_;
        THandlerBinding::Notify call = handler.notify;
        return [form, call](TObject* sender) { Application->HandleEvent([&] { call(*form, sender); }); };
    }

    void Bind(const TComponentDescription& entry, TComponent& component, const TEventBinding& binding)
    {
        const std::string& event = binding.event;
        if (auto* button = dynamic_cast<TButton*>(&component); button && event == "OnClick")
            return void(button->OnClick = Notify(entry, binding.handler));
        if (auto* item = dynamic_cast<TMenuItem*>(&component); item && event == "OnClick")
            return void(item->OnClick = Notify(entry, binding.handler));
        if (auto* bar = dynamic_cast<TTrackBar*>(&component); bar && event == "OnChange")
            return void(bar->OnChange = Notify(entry, binding.handler));
        if (auto* timer = dynamic_cast<TTimer*>(&component); timer && event == "OnTimer")
            return void(timer->OnTimer = Notify(entry, binding.handler));
        if (auto* image = dynamic_cast<TImage*>(&component); image && event == "OnMouseMove") {
            const THandlerBinding& handler = Handler(entry, binding.handler);
            if (!handler.mouseMove) Fail(entry, "handler " + binding.handler + " does not take a mouse-move event");
            TForm* form = &form_;
            THandlerBinding::MouseMove call = handler.mouseMove;
            image->OnMouseMove = [form, call](TObject* sender, TShiftState shift, int x, int y) {
                Application->HandleEvent([&] { call(*form, sender, shift, x, y); });
            };
            return;
        }
        Fail(entry, "has no event " + event);
    }

    // Tab order runs depth first: the controls of one parent in their tab order, each
    // followed by its own children.
    void ChainTabOrder(const std::vector<TComponentDescription>& entries)
    {
        std::vector<QWidget*> chain;
        AppendChildren("", entries, chain);
        for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    }

    void AppendChildren(const std::string& parent, const std::vector<TComponentDescription>& entries,
                        std::vector<QWidget*>& chain)
    {
        std::vector<std::pair<int, TControl*>> children;
        for (const TComponentDescription& entry : entries) {
            auto* control = dynamic_cast<TControl*>(byName_.at(entry.name));
            const auto order = tabOrder_.find(control);
            if (entry.parent == parent && control && order != tabOrder_.end())
                children.emplace_back(order->second, control);
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [order, control] : children) {
            if (control->widget()->focusPolicy() != Qt::NoFocus) chain.push_back(control->widget());
            AppendChildren(control->Name(), entries, chain);
        }
    }

    TForm& form_;
    QMainWindow& window_;
    const THandlerTable& handlers_;
    std::vector<std::unique_ptr<TComponent>> built_;
    std::map<std::string, TComponent*> byName_;
    std::map<const TComponent*, int> tabOrder_;
};

}  // namespace

std::vector<std::unique_ptr<TComponent>>
BuildComponents(TForm& form, QMainWindow& window, const TFormDescription& description, const THandlerTable& handlers)
{
    return Builder(form, window, handlers).Build(description.components);
}

#pragma once
// Answers the real modal boxes the program opens while a test runs: each message box is
// recorded and closed with its default button; other modal dialogs go to an optional answerer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTimer;
class QWidget;

class ModalBoxRecorder {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    struct Box {
        std::string caption;
        std::string text;
        Icon icon;
    };
    // answerDialog gets every modal widget that is not a message box and must close it.
    explicit ModalBoxRecorder(std::function<void(QWidget*)> answerDialog = {});
    ~ModalBoxRecorder();

    const std::vector<Box>& boxes() const { return boxes_; }
    std::vector<std::string> texts() const;
    void clear() { boxes_.clear(); }

private:
    void Answer();

    std::unique_ptr<QTimer> poll_;
    std::function<void(QWidget*)> answerDialog_;
    std::vector<Box> boxes_;
};

// Answers an open-file dialog with the given path (accepting it), or cancels it when empty.
std::function<void(QWidget*)> ChooseFile(const std::string& path);
// Answers an open-file dialog by picking the row of its file list that shows the given text,
// as a click on it does, and accepting it.
std::function<void(QWidget*)> ChooseShownFile(const std::string& shown);

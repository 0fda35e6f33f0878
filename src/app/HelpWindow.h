#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class HelpWindow;
}

// The help viewer: a window of its own, owned by the main window, showing
// the help page shipped in the program's folder at its first topic.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);
    ~HelpWindow() override;

    // Opens the help page (from the current folder, which the caller has made
    // the program's folder) at its start.
    void showDefaultTopic();

    static QString helpFileName();
    // The page's file, or empty when it could not be found.
    QString shownFile() const { return m_file; }

private:
    std::unique_ptr<Ui::HelpWindow> ui;
    QString m_file;
};

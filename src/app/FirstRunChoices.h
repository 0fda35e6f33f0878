#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

// Shown inside the main window when the location names no file: three plain
// ways to start, each ending with a master file set as the location (as
// File > Open sets it) or, when cancelled, with nothing changed.
// - the demo file: a copy of the shipped demo file in the user's data folder
//   (made once; a copy already there is used as it is);
// - a new master file: the shipped template copied to a name the user
//   chooses;
// - an existing file: File > Open.
class FirstRunChoices : public QWidget
{
    Q_OBJECT

public:
    // useFile sets the location to a file and shows it; openExisting runs
    // File > Open.
    FirstRunChoices(std::function<void(const QString &)> useFile, std::function<void()> openExisting,
                    QWidget *parent = nullptr);

    // The line above the choices: what is wrong with the location, or that
    // none is set up yet.
    static QString introText(const QString &location);

    // The shipped files in the program's folder, and where the demo copy goes.
    static QString demoSource();
    static QString templateSource();
    static QString demoCopyPath();

    void openDemo();
    void createNew();
    void openExisting();

private:
    bool copyOrTell(const QString &source, const QString &target);

    std::function<void(const QString &)> m_useFile;
    std::function<void()> m_openExisting;
};

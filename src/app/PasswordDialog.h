#pragma once

#include <QString>
#include <optional>

class QWidget;

// What the password dialog asks for: the password of a master project that
// the kept one did not open (with the choice to remember it), or a new
// master file password, typed twice.
struct PasswordRequest
{
    QString title;
    QString prompt;          // names the master project, never a password
    bool newPassword = false;  // two fields that must match, no "remember"
};

struct PasswordAnswer
{
    QString password;
    bool remember = false;
};

// The real dialog: refuses an empty password, and for a new one two
// entries that differ, staying open with what was typed.
std::optional<PasswordAnswer> askPasswordInDialog(QWidget *parent, const PasswordRequest &request);

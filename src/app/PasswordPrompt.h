#pragma once

#include <QString>

class QWidget;

// Asking the user for passwords instead of naming a setting no screen shows.
namespace PasswordPrompt {

// After the kept password did not open the master project at location:
// asks for it, naming the master project, and keeps the answer for this
// run or, when the user chose so, remembers it.  False when cancelled.
bool askAfterRefusal(QWidget *parent, const QString &location);

// File > Change Master File Password...: the new password typed twice, a
// warning that every workstation will need it (No by default), then the
// file encrypted afresh under it and the new password remembered.  A
// failure changes nothing and says why.
void changeMasterFilePassword(QWidget *parent);

} // namespace PasswordPrompt

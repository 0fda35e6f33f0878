#pragma once

class QWidget;

// File > "Back Up Master File...": asks where to write (suggesting a dated
// name in the backup folder) and writes a consistent copy of the master file
// in use, with the same password, saying how it went.  A backup is restored
// by opening it with File > Open.
namespace BackupCommand {

void run(QWidget *parent);

} // namespace BackupCommand

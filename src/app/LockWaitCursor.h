#pragma once

// Shows the busy pointer for as long as a statement of the interface thread
// waits for another user's lock (Database's waiting hook), so that a wait of
// a few seconds never looks like a frozen window.  Waits on other threads
// (the daily backup) leave the pointer alone.
namespace LockWaitCursor {

// Sets the hook; calling it again changes nothing.
void install();

} // namespace LockWaitCursor

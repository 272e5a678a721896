// The main window is a plain widget; screen readers are told it is a window (a frame), so that
// they announce it as one.
#pragma once

namespace sky {

// Main thread; once is enough, later calls do nothing.
void InstallMainWindowAccessibility();

}  // namespace sky

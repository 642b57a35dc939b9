// The program's log target: the toolkit's message boxes for errors and
// warnings, shown from the event loop only.
#pragma once

#include <wx/log.h>

/// Shows what was logged as the toolkit's GUI log does, at the event loop's
/// next idle time, but never while the reading or writing of a picture takes
/// the log over for its own errors: the toolkit flushes the target it
/// replaces, and a modal box there would stop whatever was reading the
/// picture (a file handed over by another start, while the hand-offs after
/// it wait) until the user closed it. The messages stay for the next flush.
class LumenadeLog : public wxLogGui
{
public:
    void Flush() override;
};

// shell/carbon_copy.h -- the carbon-copy prompts of the composer.
#pragma once

// Asks "Send copy to: " until Esc, an empty answer or ten recipients, and
// writes them on one line, parted by commas (at most 255 characters, CR
// LF), to "M%d.cc" of item n.  A recipient that would not fit is refused with a beep and ends
// the prompts.  Returns the number of recipients written (0: no file).
int carbon_copies(int n);

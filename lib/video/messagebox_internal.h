// Message-box state other layers consult.
#pragma once

#include "VYN_stdinc.h"

// How many message boxes are being shown right now; the mouse does not capture while non-zero.
int VYN_GetMessageBoxCount(void);

// The audible signal: 1000 Hz for 100 ms.
#pragma once

void Beep();

// The start-up sequence: every module's start routine, once, in order.
#pragma once

void RunStartUp();

#include "door/debug_log.h"

const ShortString<3> MonthNames[13] = {"", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void AppendLine(String, String) {}
void DebugLog(String) {}
String Timestamp() { return {}; }

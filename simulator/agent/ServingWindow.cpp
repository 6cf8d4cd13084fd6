/*
 * Tests an hour against a daily window: 22 to 8 holds 23 and 3, but not 8.
 */
#include "ServingWindow.h"

bool ServingWindow::contains(int hour) const {
    if (start < end) return start <= hour && hour < end;
    if (start == end) return true;
    return hour >= start || hour < end;
}

/*
 * Prints results as aligned text columns and reduces repeated samples to their median.
 */
#include "BenchTable.h"

#include <algorithm>
#include <cstdio>

namespace BenchTable {

void header(const char* title)
{
    std::printf("\n%s\n  %-52s %12s %12s %8s  %s\n", title, "measure", "value", "floor", "ratio", "target");
}

void row(const std::string& name, double value, double floor, const char* unit, const char* target)
{
    char floorText[32] = "-";
    char ratioText[32] = "-";
    // Without a positive floor both columns keep "-", which also avoids dividing by zero. A value
    // of 6 over a floor of 4 shows "1.50x".
    if (floor > 0) {
        std::snprintf(floorText, sizeof floorText, "%.3f", floor);
        std::snprintf(ratioText, sizeof ratioText, "%.2fx", value / floor);
    }
    std::printf("  %-52s %9.3f %-2s %9s %-2s %8s  %s\n", name.c_str(), value, unit, floorText, floor > 0 ? unit : "", ratioText,
                target);
    std::fflush(stdout);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // An even count averages the middle pair: 1, 2, 3, 10 gives 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace BenchTable

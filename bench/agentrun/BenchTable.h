#pragma once

#include <string>
#include <vector>

// The benchmark's printed table: each figure beside its floor, the ratio and its target.
namespace BenchTable {

void header(const char* title);
// A floor <= 0 prints as "-" and no ratio.
void row(const std::string& name, double value, double floor, const char* unit, const char* target);
double median(std::vector<double> values);

} // namespace BenchTable

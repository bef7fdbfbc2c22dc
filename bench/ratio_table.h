// Times of a benchmark run collected for a ratio table: the least CPU time
// of the repetitions by run name (noise on a shared machine only adds), and
// the rows that bench/run.sh gathers from every program into one table.
#pragma once
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace ratio_table {

inline double min_of(const std::vector<double> &v) {
  double m = v.empty() ? 0 : v[0];
  for (double x : v) m = x < m ? x : m;
  return m;
}

// Nanoseconds of CPU time per iteration by run name: the "min" aggregate
// when there are repetitions, else the mean of the runs.
class Collector : public benchmark::ConsoleReporter {
 public:
  Collector() : benchmark::ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &r : runs) {
      if (r.error_occurred) continue;
      std::string name = r.run_name.function_name;
      if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
      double ns = r.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "min") min_[name] = ns;
      } else {
        runs_[name].push_back(ns);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // -1 when the run is unknown.
  double time_of(const std::string &name) const {
    auto m = min_.find(name);
    if (m != min_.end()) return m->second;
    auto r = runs_.find(name);
    if (r == runs_.end() || r->second.empty()) return -1;
    double sum = 0;
    for (double v : r->second) sum += v;
    return sum / (double)r->second.size();
  }

 private:
  std::map<std::string, double> min_;
  std::map<std::string, std::vector<double>> runs_;
};

inline std::string human(double ns) {
  char buf[32];
  if (ns < 0)
    snprintf(buf, sizeof buf, "-");
  else if (ns < 1e3)
    snprintf(buf, sizeof buf, "%.1f ns", ns);
  else if (ns < 1e6)
    snprintf(buf, sizeof buf, "%.1f us", ns / 1e3);
  else
    snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
  return buf;
}

// "<= 1.5x met" / "<= 1.5x MISSED by 12%", or "" without a goal.
inline std::string verdict(double value, double goal, const char *unit) {
  if (goal <= 0 || value < 0) return "";
  char buf[64];
  if (value <= goal)
    snprintf(buf, sizeof buf, "<= %g%s met", goal, unit);
  else
    snprintf(buf, sizeof buf, "<= %g%s MISSED by %.0f%%", goal, unit, (value / goal - 1) * 100);
  return buf;
}

// One line of the combined table: "ROW <order> | stage | time | baseline |
// its time | ratio | goal". run.sh sorts these by order across programs.
inline void print_time_row(int order, const char *stage, double t, const char *baseline, double b,
                           double goal) {
  double ratio = t >= 0 && b > 0 ? t / b : -1;
  char r[32] = "-";
  if (ratio >= 0) snprintf(r, sizeof r, "%.2fx", ratio);
  printf("ROW %02d | %s | %s | %s | %s | %s | %s\n", order, stage, human(t).c_str(), baseline,
         human(b).c_str(), r, verdict(ratio, goal, "x").c_str());
}

// A row of a measured amount (bytes per byte, bytes per object), no baseline time.
inline void print_amount_row(int order, const char *stage, double value, const char *unit,
                             const char *baseline, double goal) {
  char v[48];
  snprintf(v, sizeof v, "%.2f %s", value, unit);
  printf("ROW %02d | %s | %s | %s | - | - | %s\n", order, stage, v, baseline,
         verdict(value, goal, "").c_str());
}

}  // namespace ratio_table

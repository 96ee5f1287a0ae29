#pragma once
// The console report of a benchmark program that times pairs of benchmarks,
// followed by each pair's figures and ratio over the repetitions
// (--benchmark_repetitions) of one run: the least and the median time per
// iteration, real time and CPU time (the CPU time of the whole process where
// a benchmark measures it). The cycle benchmarks of both builds print it:
// the newer build's after / before the bookkeeping was cut down, the older
// build's older / newer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace motion_common::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Benchmark names as printed, without the time-type suffix ("BM_Lines/72");
  // the ratio is first / second.
  struct Pair {
    std::string first, second;
  };
  // `heading` names the two sides as the report's heading shows them ("after / before").
  RatioReporter(std::string heading, std::vector<Pair> pairs)
      : ConsoleReporter(OO_None), heading_(std::move(heading)), pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations <= 0) continue;
      const std::string& args = r.run_name.args;
      Samples& s = samples_[r.run_name.function_name + (args.empty() ? "" : "/" + args)];
      const double n = static_cast<double>(r.iterations);
      s.real.push_back(r.real_accumulated_time * 1e9 / n);
      s.cpu.push_back(r.cpu_accumulated_time * 1e9 / n);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    std::ostream& out = GetOutputStream();
    out << "\n" << heading_ << ", ns per iteration: least and median of the repetitions\n";
    for (const Pair& p : pairs_) {
      const Samples* a = Find(p.first);
      const Samples* b = Find(p.second);
      if (!a || !b) continue;
      out << p.first << " / " << p.second << " (" << a->real.size() << " / " << b->real.size() << " runs)\n";
      Line(out, "real", Of(a->real), Of(b->real));
      Line(out, "cpu ", Of(a->cpu), Of(b->cpu));
    }
    ConsoleReporter::Finalize();
  }

 private:
  struct Samples {
    std::vector<double> real, cpu;
  };
  struct Figures {
    double least, median;
  };
  const Samples* Find(const std::string& name) const {
    auto it = samples_.find(name);
    return it == samples_.end() ? nullptr : &it->second;
  }
  static Figures Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return {v.front(), v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2};
  }
  static void Line(std::ostream& out, const char* clock, Figures a, Figures b) {
    char text[160];
    std::snprintf(text, sizeof text, "  %s: least %.0f / %.0f = %.2fx, median %.0f / %.0f = %.2fx\n", clock, a.least,
                  b.least, a.least / b.least, a.median, b.median, a.median / b.median);
    out << text;
  }

  std::string heading_;
  std::vector<Pair> pairs_;
  std::map<std::string, Samples> samples_;
};

}  // namespace motion_common::bench

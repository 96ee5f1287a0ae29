#pragma once
// The console report of the cycle benchmark, followed by each pair's time per
// iteration now and before the bookkeeping was cut down, and their ratio
// after / before: least and median over the repetitions (--benchmark_repetitions)
// of one run, real time and CPU time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qmx::bench {

class BeforeAfterReporter : public benchmark::ConsoleReporter {
 public:
  // Benchmark names as printed, without the time-type suffix ("BM_Lines/72").
  struct Pair {
    std::string after, before;
  };
  explicit BeforeAfterReporter(std::vector<Pair> pairs) : ConsoleReporter(OO_None), pairs_(std::move(pairs)) {}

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
    out << "\nafter / before, ns per iteration: least and median of the repetitions\n";
    for (const Pair& p : pairs_) {
      auto a = samples_.find(p.after);
      auto b = samples_.find(p.before);
      if (a == samples_.end() || b == samples_.end()) continue;
      out << p.after << " / " << p.before << " (" << a->second.real.size() << " / " << b->second.real.size()
          << " runs)\n";
      Line(out, "real", Of(a->second.real), Of(b->second.real));
      Line(out, "cpu ", Of(a->second.cpu), Of(b->second.cpu));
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

  std::vector<Pair> pairs_;
  std::map<std::string, Samples> samples_;
};

}  // namespace qmx::bench

#pragma once
// The console report of a benchmark program that times both builds, followed
// by each pair's figures and ratio older / newer over the repetitions
// (--benchmark_repetitions) of one run: the least and the median time per
// iteration, real time and CPU time (the CPU time of the whole process where
// a benchmark measures it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pelmor::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Benchmark names as printed, without the time-type suffix ("BM_Older/6").
  struct Pair {
    std::string older, newer;
  };
  explicit RatioReporter(std::vector<Pair> pairs) : ConsoleReporter(OO_None), pairs_(std::move(pairs)) {}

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
    out << "\nolder / newer, ns per iteration: least and median of the repetitions\n";
    for (const Pair& p : pairs_) {
      const Samples* o = Find(p.older);
      const Samples* n = Find(p.newer);
      if (!o || !n) continue;
      out << p.older << " / " << p.newer << " (" << o->real.size() << " / " << n->real.size() << " runs)\n";
      Line(out, "real", Of(o->real), Of(n->real));
      Line(out, "cpu ", Of(o->cpu), Of(n->cpu));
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
  static void Line(std::ostream& out, const char* clock, Figures o, Figures n) {
    out << "  " << clock << ": least " << Fixed(o.least, 0) << " / " << Fixed(n.least, 0) << " = "
        << Fixed(o.least / n.least, 2) << "x, median " << Fixed(o.median, 0) << " / " << Fixed(n.median, 0)
        << " = " << Fixed(o.median / n.median, 2) << "x\n";
  }
  static std::string Fixed(double x, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
  }

  std::vector<Pair> pairs_;
  std::map<std::string, Samples> samples_;
};

}  // namespace pelmor::bench

// The progress window of a run, drawn on standard error when that is a
// terminal; nothing is drawn otherwise, so logs and CI output stay clean.
// btsvr hands it to the library it runs with the other host hooks (HostRun.h).
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "HostRun.h"
#include "Terminal.h"
#include "helmsor/HostHooks.h"

namespace {

double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

class TerminalProgress : public helmsor::ProgressPainter {
 public:
  void Start(const std::string& caption, const std::string& label, int64_t low, int64_t high) override {
    low_ = low;
    high_ = high;
    pos_ = low;
    started_ = Seconds();
    lastDraw_ = 0;
    btsvr::WriteTerminalText(caption + "\n" + label + "\n");
    Draw(low, true);
  }
  void Step(int64_t position) override {
    pos_ = position;
    Draw(position, position >= high_);
  }
  // The last state, and how long the run took.
  void Finish() override {
    Draw(pos_, true);
    fprintf(stderr, "\n%lld of %lld done, %lld rolled back, in %.1fs\n", static_cast<long long>(pos_ - low_),
            static_cast<long long>(high_ - low_), static_cast<long long>(btsvr::UnitsRolledBackSoFar()),
            Seconds() - started_);
  }

 private:
  void Draw(int64_t pos, bool force) {
    double now = Seconds();
    if (!force && now - lastDraw_ < 0.1) return;  // a few redraws a second are plenty
    lastDraw_ = now;
    int64_t span = high_ > low_ ? high_ - low_ : 1;
    double frac = static_cast<double>(pos - low_) / static_cast<double>(span);
    if (frac < 0) frac = 0;
    if (frac > 1) frac = 1;
    const int width = 30;
    int filled = static_cast<int>(frac * width);
    std::string bar(filled, '#');
    bar.append(width - filled, '.');
    double elapsed = now - started_;
    double rate = elapsed > 0 ? (pos - low_) / elapsed : 0;
    double left = rate > 0 ? (high_ - pos) / rate : 0;
    fprintf(stderr, "\r[%s] %lld/%lld  %lld rolled back  %.0f/s  %.0fs left ", bar.c_str(),
            static_cast<long long>(pos - low_), static_cast<long long>(span),
            static_cast<long long>(btsvr::UnitsRolledBackSoFar()), rate, left);
    fflush(stderr);
  }

  int64_t low_ = 0, high_ = 0, pos_ = 0;
  double started_ = 0, lastDraw_ = 0;
};

}  // namespace

helmsor::ProgressPainter* btsvr::TerminalProgressPainter() {
  static TerminalProgress painter;
  return isatty(STDERR_FILENO) ? &painter : nullptr;
}

#include "dsp_monitor_sim/monitor_thread.h"

#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <future>

namespace dsp_monitor_sim {

MonitorThread::MonitorThread(kerv_sim::PtyOptions options) {
  std::promise<void> ready;
  thread_ = QThread::create([this, &options, &ready] {
    QEventLoop loop;
    QObject context;
    engine_ = std::make_unique<DspMonitorEngine>();
    transport_ = std::make_unique<kerv_sim::PtyDriveTransport>(*engine_, options);
    error_ = transport_->error();
    port_ = transport_->port();
    context_ = &context;
    loop_ = &loop;
    ready.set_value();
    if (error_.empty()) loop.exec();
    transport_.reset();
    engine_.reset();
  });
  auto started = ready.get_future();
  thread_->start();
  started.wait();
}

MonitorThread::~MonitorThread() {
  if (thread_->isRunning() && error_.empty()) {
    QMetaObject::invokeMethod(context_, [loop = loop_] { loop->quit(); }, Qt::QueuedConnection);
  }
  thread_->wait();
  delete thread_;
}

void MonitorThread::Run(const std::function<void(DspMonitorEngine&)>& action) {
  QMetaObject::invokeMethod(
      context_,
      [this, &action] {
        action(*engine_);
        engine_->SendText("");  // the transport services the engine again
      },
      Qt::BlockingQueuedConnection);
}

}  // namespace dsp_monitor_sim
